#pragma once

/// The most game time one `advance` command or one `--after` may run: a day of 60 Hz frames
/// (5,184,000), a bound that keeps frame counts exact and a mistyped number from running
/// for hours.
inline constexpr double kMaxRunSeconds = 86400.0;

/// The screen sizes a window or a headless session accepts, in pixels per side.
inline constexpr int kMinScreenSide = 200;
inline constexpr int kMaxScreenSide = 16384;
