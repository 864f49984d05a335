#pragma once

#include <cstddef>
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

/// The most cubes a stored board may hold. The board's floor takes about 4 x 13 cubes side by
/// side (5.4 m by 15.3 m, cubes of 1.15 m), and a board in play is lost long before its cubes
/// stack half again as high; a stored board beyond this is damaged.
constexpr size_t kMaxBoardCubes = 80;

/// Whether a stored position (z relative to the board's offset) lies on the board: between its
/// walls (|x| < 2.7), from the lose line's side to the far end (z from -0.3 to 15) and from
/// its surface up to well above the highest launch of a merged cube (y from 0.4 to 25).
bool OnTheBoard(glm::vec3 position);

/// Whether a cube in play whose centre stands at `position` (placed as on the first main
/// board: z relative to the board's offset, y less the board's lift) can never come back onto
/// the board: it has sunk below the ground's surface (y < 0.4: fallen off an end or beside the
/// board), or it is beyond a side wall (|x| >= 2.7) or the far wall (z > 15) lower than the
/// barriers on them reach (y < 9.4). A cube flying over the barriers is still in play until
/// it comes down beside them.
bool OffTheBoard(glm::vec3 position);

/// Entries joined by "!", no "!" after the last.
std::string WriteBoardText(const std::vector<BoardEntry>& entries);
/// The same text written into `out`, reusing its storage.
void WriteBoardText(const std::vector<BoardEntry>& entries, std::string& out);
/// Every entry that parses and lies on the board, in order, at most kMaxBoardCubes of them;
/// the others are skipped with one log line for the whole text, so a damaged save loses only
/// those cubes.
std::vector<BoardEntry> ReadBoardText(const std::string& text);
