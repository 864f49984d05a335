/*
 * Reads and writes the window placement as one small JSON object. Loading ends either in a fully
 * checked placement or in the caller's fallback, never in a mix of the two. Saving applies the
 * same size limits as loading, so it does not write a size that the next load would refuse.
 */
#include "app/window_placement.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/run_limits.h"
#include "platform/log/log.h"

namespace {

bool UsableSide(int side) {
    return side >= kMinScreenSide && side <= kMaxScreenSide;
}

}  // namespace

platform::WindowPlacement LoadWindowPlacement(const std::string& dataDir,
                                              const platform::WindowPlacement& fallback) {
    const std::string path = dataDir + "/" + kWindowPlacementFile;
    std::ifstream in(path);
    if (!in) return fallback;
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, a syntax error yields a discarded value, which is not an object, so
    // broken text takes the same path as a missing key.
    const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    platform::WindowPlacement at;
    try {
        if (!j.is_object()) throw std::runtime_error("not a JSON object");
        at.x = j.at("x").get<int>();
        at.y = j.at("y").get<int>();
        at.width = j.at("width").get<int>();
        at.height = j.at("height").get<int>();
        // Optional, unlike the four numbers: a file without it opens windowed.
        at.fullscreen = j.value("fullscreen", false);
    } catch (const std::exception& e) {
        platform::Log::Warning("Window placement in " + path + " is damaged (" + e.what() +
                               "); opening at the default size");
        return fallback;
    }
    if (!UsableSide(at.width) || !UsableSide(at.height)) {
        platform::Log::Warning("Window placement in " + path + " has the unusable size " +
                               std::to_string(at.width) + "x" + std::to_string(at.height) +
                               "; opening at the default size");
        return fallback;
    }
    return at;
}

void SaveWindowPlacement(const std::string& dataDir, const platform::WindowPlacement& placement) {
    // An unusable size, such as a width of 0, leaves the earlier file untouched.
    if (!UsableSide(placement.width) || !UsableSide(placement.height)) return;
    const nlohmann::json j = {{"x", placement.x},
                              {"y", placement.y},
                              {"width", placement.width},
                              {"height", placement.height},
                              {"fullscreen", placement.fullscreen}};
    const std::filesystem::path path = std::filesystem::path(dataDir) / kWindowPlacementFile;
    // The side file sits in the same directory, so the rename stays within one filesystem.
    const std::filesystem::path side = path.string() + ".new";
    {
        std::ofstream out(side, std::ios::trunc);
        out << j.dump() << "\n";
        // Flushing brings out write errors such as a full disk before the rename; returning here
        // keeps the old placement.
        if (!out.flush()) {
            platform::Log::Warning("Cannot store the window placement in " + side.string());
            return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(side, path, ec);
    if (ec) platform::Log::Warning("Cannot store the window placement: " + ec.message());
}
