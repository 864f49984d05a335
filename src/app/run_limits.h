#pragma once

/// The most game time one `advance` command may run: a day of 60 Hz frames (5,184,000), a
/// bound that keeps frame counts exact and a mistyped number from running for long.
inline constexpr double kMaxRunSeconds = 86400.0;
