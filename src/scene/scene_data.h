#pragma once

#include <map>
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

/// The interface texts of data/texts.json: for each key, its text in each language.
class TextTable {
  public:
    /// The text of `key` in `language`, else in English, else the key itself (logged once per
    /// call, so a missing text shows without stopping the game).
    std::string Get(const std::string& key, const std::string& language) const;

    std::map<std::string, std::map<std::string, std::string>> texts;
};
TextTable LoadTexts(const std::string& dataDir);

/// What this build is: its version code and the store page of the game. Read from
/// data/build.json, each value overridable by a build.json in the player's data directory.
struct BuildConfig {
    int bundleVersionCode = 10;
    std::string storeLink = "https://play.google.com/store/apps/details?id=com.cubetoss.game";
};
BuildConfig LoadBuildConfig(const std::string& dataDir, const std::string& saveDir);
std::vector<Theme> LoadThemes(const std::string& dataDir);
