#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

/// "#RRGGBB" or "#RRGGBBAA" to a colour; anything else is logged and gives magenta, so a
/// typo in the data shows at once without stopping the game.
glm::vec4 ParseColor(const std::string& hex);

struct NamedColor {
    std::string name;
    glm::vec4 color;
};
struct Theme {
    std::string name;
    glm::vec4 background, walls, ground;
};

/// The data files of the game (data/): missing or damaged files are logged and give the
/// built-in fallback so that the game still starts.
std::vector<NamedColor> LoadCubeMaterials(const std::string& dataDir);

/// What this build is: its version code, the store page the update button opens, the store's
/// app-details link and package id the rate button joins ("?id="), and the store pages of
/// the maker's five other games. Read from data/build.json, each value overridable by a
/// build.json in the player's data directory; a value of the wrong type is logged and the
/// one before it kept.
struct BuildConfig {
    int bundleVersionCode = 10;
    std::string storeLink = "https://play.google.com/store/apps/details?id=com.cubetoss.game";
    std::string storeDetailsLink = "https://play.google.com/store/apps/details";
    std::string packageId = "com.cubetoss.game";
    std::vector<std::string> otherGamesLinks;
};
BuildConfig LoadBuildConfig(const std::string& dataDir, const std::string& saveDir);
std::vector<Theme> LoadThemes(const std::string& dataDir);
