#include "core/board_text.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "core/text_values.h"
#include "platform/log/log.h"

namespace {

// The text is built in place, from characters converted on the stack: the board is stored at
// every merge, and writing it allocates nothing once its text has room.
void AppendFixed2(std::string& out, float value) {
    // The longest finite float takes 43 characters in this form: a sign, 39 digits, the point and
    // two decimals.
    char buf[48];
    // to_chars ignores the locale, so the decimal separator can't turn into the comma that
    // separates the components.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
    if (ec != std::errc()) {
        out += "0.00";
        return;
    }
    out.append(buf, end);
}

void AppendVector(std::string& out, glm::vec3 v) {
    out += '(';
    AppendFixed2(out, v.x);
    out += ", ";
    AppendFixed2(out, v.y);
    out += ", ";
    AppendFixed2(out, v.z);
    out += ')';
}

// Angles as the engine reports them lie in [0, 360); one that two decimals would round up to
// 360.00 is a whole turn, stored as 0.00.
glm::vec3 StoredAngles(glm::vec3 degrees) {
    for (int i = 0; i < 3; ++i)
        if (degrees[i] >= 359.995f) degrees[i] = 0.0f;
    return degrees;
}

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

std::string Cubes(int n) {
    return std::to_string(n) + (n == 1 ? " cube" : " cubes");
}

// A stored text quoted in a log line, cut short: a damaged save may hold anything.
std::string Excerpt(const std::string& text) {
    constexpr size_t kLongest = 60;
    return "\"" + (text.size() > kLongest ? text.substr(0, kLongest) + "..." : text) + "\"";
}

float ParseComponent(const std::string& part) {
    std::string t = Trim(part);
    // from_chars does not accept a leading plus sign.
    if (!t.empty() && t.front() == '+') t.erase(0, 1);
    float value = 0.0f;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // from_chars stops at the first character that doesn't fit, so "1.5x" is caught by comparing
    // the end. It also reads "inf" and "nan" as values, which the isfinite test turns away.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(value))
        throw std::invalid_argument("not a number: " + Excerpt(part));
    return value;
}

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    // Runs one step past the last character so that the final part is stored too. Empty parts are
    // kept: "a!!b" gives three, which lets callers rely on the number of fields.
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == sep) {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

}  // namespace

std::string VectorToString(glm::vec3 v) {
    std::string text;
    AppendVector(text, v);
    return text;
}

glm::vec3 StringToVector(const std::string& input) {
    // With fewer than two characters, size() - 2 below would wrap around to a huge length.
    if (input.size() < 2) throw std::invalid_argument("vector text too short: " + Excerpt(input));
    const std::vector<std::string> parts = Split(input.substr(1, input.size() - 2), ',');
    if (parts.size() != 3)
        throw std::invalid_argument("vector needs three parts: " + Excerpt(input));
    return {ParseComponent(parts[0]), ParseComponent(parts[1]), ParseComponent(parts[2])};
}

std::string WriteBoardText(const std::vector<BoardEntry>& entries) {
    std::string text;
    WriteBoardText(entries, text);
    return text;
}

void WriteBoardText(const std::vector<BoardEntry>& entries, std::string& out) {
    out.clear();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) out += '!';
        char phase[16];
        out.append(phase, std::to_chars(phase, phase + sizeof phase, entries[i].phase).ptr);
        out += '?';
        AppendVector(out, entries[i].position);
        out += '?';
        AppendVector(out, StoredAngles(entries[i].rotation));
    }
}

namespace {
// The board as a cube's centre sees it on the first main board: the inner faces of the side
// walls, its two ends, the ground's surface and the top of the barriers on the walls.
constexpr float kWallX = 2.7f;
constexpr float kNearZ = -0.3f;
constexpr float kFarZ = 15.0f;
constexpr float kGroundY = 0.4f;
constexpr float kBarrierTopY = 9.4f;
constexpr float kHighestY = 25.0f;
}  // namespace

bool OnTheBoard(glm::vec3 p) {
    return std::abs(p.x) < kWallX && p.z >= kNearZ && p.z <= kFarZ && p.y >= kGroundY &&
           p.y <= kHighestY;
}

bool OffTheBoard(glm::vec3 p) {
    // written so that a position that is not a number counts as gone
    const bool beyondTheWalls = !(std::abs(p.x) < kWallX && p.z <= kFarZ);
    return !(p.y >= kGroundY) || (beyondTheWalls && !(p.y >= kBarrierTopY));
}

std::vector<BoardEntry> ReadBoardText(const std::string& text) {
    std::vector<BoardEntry> entries;
    if (text.empty()) return entries;  // an empty board
    std::string firstDamage, firstOutside;
    int damaged = 0, outside = 0, beyond = 0;
    for (const std::string& entry : Split(text, '!')) {
        // The limit counts accepted cubes, so damaged or outside entries take up no place. Once it
        // is reached, the remaining entries are counted without being parsed.
        if (entries.size() == kMaxBoardCubes) {
            ++beyond;
            continue;
        }
        const std::vector<std::string> fields = Split(entry, '?');
        try {
            if (fields.size() != 3) throw std::invalid_argument("needs three fields");
            const auto phase = ParseInt64(Trim(fields[0]));
            // The range is checked on the 64-bit value, before the narrowing to int, so a huge
            // number can't wrap into a valid phase.
            if (!phase || *phase < 1 || *phase > 1000) throw std::invalid_argument("bad phase");
            const BoardEntry e{int(*phase), StringToVector(fields[1]), StringToVector(fields[2])};
            if (OnTheBoard(e.position)) {
                entries.push_back(e);
            } else if (++outside == 1) {
                firstOutside = VectorToString(e.position);
            }
        } catch (const std::invalid_argument& e) {
            if (++damaged == 1) firstDamage = Excerpt(entry) + ": " + e.what();
        }
    }
    // One line for the whole board: a damaged save of thousands of cubes is one problem.
    std::vector<std::string> dropped;
    // With three damaged entries, the line quotes the first and adds "and 2 more".
    if (damaged > 0)
        dropped.push_back("Skipping damaged board entry " + firstDamage +
                          (damaged > 1 ? " and " + std::to_string(damaged - 1) + " more" : ""));
    if (outside > 0)
        dropped.push_back("skipping " + Cubes(outside) + " outside the board (the first at " +
                          firstOutside + ")");
    if (beyond > 0)
        dropped.push_back("dropping " + Cubes(beyond) + " beyond the " +
                          std::to_string(kMaxBoardCubes) + " a board holds");
    if (!dropped.empty()) {
        std::string line = dropped[0];
        for (size_t i = 1; i < dropped.size(); ++i) line += "; " + dropped[i];
        platform::Log::Error("Stored board: " + line);
    }
    return entries;
}
