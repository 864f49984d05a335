#pragma once

#include <cstdint>
#include <optional>
#include <string>

/// A decimal 64-bit integer with nothing else around it, or nothing.
std::optional<std::int64_t> ParseInt64(const std::string& text);
/// A float as the log shows it: up to seven significant digits, no trailing zeros.
std::string FormatFloat(double value);
