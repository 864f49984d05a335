#include "core/board_text.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "core/text_values.h"
#include "platform/log/log.h"

namespace {

std::string Fixed2(float value) {
    char buf[48];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
    if (ec != std::errc()) return "0.00";
    return std::string(buf, end);
}

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

float ParseComponent(const std::string& part) {
    std::string t = Trim(part);
    if (!t.empty() && t.front() == '+') t.erase(0, 1);
    float value = 0.0f;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(value))
        throw std::invalid_argument("not a number: \"" + part + "\"");
    return value;
}

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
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
    return "(" + Fixed2(v.x) + ", " + Fixed2(v.y) + ", " + Fixed2(v.z) + ")";
}

glm::vec3 StringToVector(const std::string& input) {
    if (input.size() < 2) throw std::invalid_argument("vector text too short: \"" + input + "\"");
    const std::vector<std::string> parts = Split(input.substr(1, input.size() - 2), ',');
    if (parts.size() != 3)
        throw std::invalid_argument("vector needs three parts: \"" + input + "\"");
    return {ParseComponent(parts[0]), ParseComponent(parts[1]), ParseComponent(parts[2])};
}

std::string WriteBoardText(const std::vector<BoardEntry>& entries) {
    std::string text;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) text += '!';
        text += std::to_string(entries[i].phase) + "?" + VectorToString(entries[i].position) + "?" +
                VectorToString(entries[i].rotation);
    }
    return text;
}

std::vector<BoardEntry> ReadBoardText(const std::string& text) {
    std::vector<BoardEntry> entries;
    if (text.empty()) return entries;  // an empty board
    for (const std::string& entry : Split(text, '!')) {
        const std::vector<std::string> fields = Split(entry, '?');
        try {
            if (fields.size() != 3) throw std::invalid_argument("needs three fields");
            const auto phase = ParseInt64(Trim(fields[0]));
            if (!phase || *phase < 1 || *phase > 1000) throw std::invalid_argument("bad phase");
            entries.push_back({int(*phase), StringToVector(fields[1]), StringToVector(fields[2])});
        } catch (const std::invalid_argument& e) {
            platform::Log::Error("Skipping damaged board entry \"" + entry + "\": " + e.what());
        }
    }
    return entries;
}
