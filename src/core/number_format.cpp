#include "core/number_format.h"

#include <algorithm>

namespace {

// The length a UTF-8 sequence announces in its first byte (1 for a byte that starts none).
size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

std::string ReverseSpan(const std::string& text) {
    // Whole UTF-8 sequences change places; the bytes inside each keep their order. A stray
    // continuation byte counts as a character of its own.
    std::string reversed;
    reversed.reserve(text.size());
    size_t end = text.size();
    while (end > 0) {
        size_t start = end - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 &&
               end - start < 4)
            --start;
        const auto lead = static_cast<unsigned char>(text[start]);
        if ((lead & 0xC0) == 0x80 || SequenceLength(lead) != end - start) start = end - 1;
        reversed.append(text, start, end - start);
        end = start;
    }
    return reversed;
}

std::string ConvertScoresToSplitted(std::int64_t score) {
    const std::string t = std::to_string(score);
    if (score < 1000) return t;
    std::string grouped;
    int appended = 0;
    for (auto it = t.rbegin(); it != t.rend(); ++it) {
        grouped += *it;
        if (++appended % 3 == 0) grouped += '.';
    }
    grouped = ReverseSpan(grouped);
    if (!grouped.empty() && grouped.front() == '.') grouped.erase(0, 1);
    return grouped;
}

std::string GiveEditedNumberText(int p) {
    if (p <= 13) return std::to_string(std::int64_t{1} << std::clamp(p, 0, 62));
    const char* suffix = p < 20   ? "K"
                         : p < 30 ? "M"
                         : p < 40 ? "B"
                         : p < 50 ? "T"
                         : p < 60 ? "Qd"
                         : p < 70 ? "Qn"
                                  : "000S";
    return std::to_string(1 << (p % 10)) + suffix;
}
