#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

/// Where the game's read-only files (data/ and assets/) live. An installed game finds them in
/// <prefix>/share/cube-toss next to its bin/; a game run from the build tree reads the source
/// tree it was built from.
const std::string& GameDataDir();
const std::string& GameAssetsDir();
/// Where the assets made while building (the flag sprites) live: beside the other assets in an
/// installed game, in the build tree's assets/ for a game run from there.
const std::string& GameBuiltAssetsDir();

/// <exe's folder>/../share/cube-toss when that folder holds data/ and assets/, else nothing.
std::optional<std::filesystem::path> InstalledShareDir(const std::filesystem::path& executable);

}  // namespace platform
