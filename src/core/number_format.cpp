#include "core/number_format.h"

#include <algorithm>

std::string ReverseSpan(const std::string& text) {
    return {text.rbegin(), text.rend()};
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
