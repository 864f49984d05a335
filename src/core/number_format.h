#pragma once

#include <cstdint>
#include <string>

/// Score text with a "." every three digits from the right: 1234567 gives "1.234.567".
std::string ConvertScoresToSplitted(std::int64_t score);
/// The text with its characters in reverse order.
std::string ReverseSpan(const std::string& text);
/// The label of a cube of phase p: 2^p exactly up to 8192, then 2^(p mod 10) with a suffix
/// ("K", "M", "B", "T", "Qd", "Qn", "000S") that starts again at 1 every ten phases.
std::string GiveEditedNumberText(int referredPhase);
