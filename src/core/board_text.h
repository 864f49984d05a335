#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

/// One cube of a stored board: phase "?" position "?" rotation.
struct BoardEntry {
    int phase = 1;
    glm::vec3 position{0.0f};  ///< z relative to the board offset
    glm::vec3 rotation{0.0f};  ///< Euler degrees as the engine reports them
};

/// "(x, y, z)" with two decimals each, a point as decimal separator.
std::string VectorToString(glm::vec3 v);
/// Drops the first and the last character, splits the rest at "," into exactly three numbers.
/// Throws std::invalid_argument on anything else.
glm::vec3 StringToVector(const std::string& input);

/// Entries joined by "!", no "!" after the last.
std::string WriteBoardText(const std::vector<BoardEntry>& entries);
/// Every entry that parses, in order; an entry that does not is logged and skipped, so a
/// damaged save loses only that cube.
std::vector<BoardEntry> ReadBoardText(const std::string& text);
