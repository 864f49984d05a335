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
std::vector<Theme> LoadThemes(const std::string& dataDir);
