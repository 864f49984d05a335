/*
 * Reads the game's JSON data files into plain structs for the rest of the program. Each loader
 * goes through ReadJson, which turns a missing or damaged file into a null value, and then picks
 * out the entries whose shape it accepts. What is left out falls back to defaults, so callers get
 * a usable result and need no error path of their own.
 */
#include "scene/scene_data.h"

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/log/log.h"

namespace {

nlohmann::json ReadJson(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        platform::Log::Error("Cannot read " + path);
        // A default json value is null, so the is_object() test that each loader makes first turns
        // it away.
        return {};
    }
    try {
        return nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        platform::Log::Error("Damaged data file " + path + ": " + e.what());
        return {};
    }
}

}  // namespace

glm::vec4 ParseColor(const std::string& hex) {
    auto fail = [&] {
        platform::Log::Warning("Not a colour: \"" + hex + "\"");
        return glm::vec4(1, 0, 1, 1);
    };
    if ((hex.size() != 7 && hex.size() != 9) || hex[0] != '#') return fail();
    unsigned long value = 0;
    try {
        size_t used = 0;
        value = std::stoul(hex.substr(1), &used, 16);
        // stoul stops at the first character that is not a hex digit instead of failing: "#12G456"
        // reads only "12", so `used` is 2 rather than 6 and the text is refused.
        if (used != hex.size() - 1) return fail();
    } catch (const std::exception&) {
        return fail();
    }
    // Six digits get an opaque alpha, so both forms share the unpacking below: "#1E2A44" becomes
    // 0x1E2A44FF, and red is 0x1E / 255, about 0.12.
    if (hex.size() == 7) value = (value << 8) | 0xFF;
    return {float((value >> 24) & 0xFF) / 255.0f, float((value >> 16) & 0xFF) / 255.0f,
            float((value >> 8) & 0xFF) / 255.0f, float(value & 0xFF) / 255.0f};
}

std::vector<NamedColor> LoadCubeMaterials(const std::string& dataDir) {
    std::vector<NamedColor> out;
    const nlohmann::json j = ReadJson(dataDir + "/cube_materials.json");
    if (j.is_object() && j.contains("materials") && j["materials"].is_array())
        for (const auto& m : j["materials"])
            if (m.is_object() && m.value("color", "").size())
                out.push_back({m.value("name", "Cube"), ParseColor(m.value("color", ""))});
    // The list is never returned empty, so callers may take its first entry.
    if (out.empty()) {
        platform::Log::Error("No cube materials found; using one grey material");
        out.push_back({"Cube", {0.5f, 0.5f, 0.55f, 1.0f}});
    }
    return out;
}

std::vector<Theme> LoadThemes(const std::string& dataDir) {
    std::vector<Theme> out;
    const nlohmann::json j = ReadJson(dataDir + "/themes.json");
    // Unlike a cube material, a theme that lacks a colour is kept: the empty default goes through
    // ParseColor, which logs it and gives magenta.
    if (j.is_object() && j.contains("themes") && j["themes"].is_array())
        for (const auto& t : j["themes"])
            if (t.is_object())
                out.push_back({t.value("name", "Theme"), ParseColor(t.value("background", "")),
                               ParseColor(t.value("walls", "")),
                               ParseColor(t.value("ground", ""))});
    if (out.empty()) {
        platform::Log::Error("No colour themes found; using the default theme");
        out.push_back(
            {"Default", ParseColor("#1E2A44"), ParseColor("#C9D6EA"), ParseColor("#31446A")});
    }
    return out;
}

std::string TextTable::Get(const std::string& key, const std::string& language) const {
    const auto entry = texts.find(key);
    if (entry != texts.end()) {
        // When `language` is English the second pass only repeats the first lookup.
        for (const std::string& lang : {language, std::string("English")}) {
            const auto text = entry->second.find(lang);
            if (text != entry->second.end()) return text->second;
        }
    }
    platform::Log::Warning("No text \"" + key + "\" in " + language);
    return key;
}

TextTable LoadTexts(const std::string& dataDir) {
    TextTable table;
    const nlohmann::json j = ReadJson(dataDir + "/texts.json");
    if (!j.is_object() || !j.contains("texts") || !j["texts"].is_object()) return table;
    for (const auto& [key, byLanguage] : j["texts"].items()) {
        if (!byLanguage.is_object()) continue;
        // The key's entry is created only once a string is found, so a key without usable texts
        // stays absent and Get returns the key itself.
        for (const auto& [language, text] : byLanguage.items())
            if (text.is_string()) table.texts[key][language] = text.get<std::string>();
    }
    return table;
}

BuildConfig LoadBuildConfig(const std::string& dataDir, const std::string& saveDir) {
    BuildConfig build;
    // Called once for each file, the later one winning. A value that is absent or of the wrong
    // type leaves the earlier one: with 12 in the data file and no code in the player's file, the
    // result is 12, not the default 10.
    auto apply = [&build](const nlohmann::json& j, const std::string& path) {
        if (!j.is_object()) return;
        if (j.contains("bundleVersionCode")) {
            if (j["bundleVersionCode"].is_number_integer())
                build.bundleVersionCode = j["bundleVersionCode"].get<int>();
            else
                platform::Log::Error(path + ": bundleVersionCode is not a whole number; ignored");
        }
        if (j.contains("storeLink") && j["storeLink"].is_string())
            build.storeLink = j["storeLink"].get<std::string>();
    };
    apply(ReadJson(dataDir + "/build.json"), dataDir + "/build.json");
    // The existence test comes first because this file is optional and ReadJson would log its
    // absence as an error. An empty saveDir would otherwise point at "/build.json" in the root
    // directory.
    if (!saveDir.empty() && std::filesystem::exists(saveDir + "/build.json"))
        apply(ReadJson(saveDir + "/build.json"), saveDir + "/build.json");
    return build;
}
