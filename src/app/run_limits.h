#pragma once

/// The most game time one `advance` command or one `--after` may run: a day, 5,184,000 frames
/// of 60 Hz, so that frame counts stay exact and a mistyped number (1e12) cannot keep the game
/// running on and on.
inline constexpr double kMaxRunSeconds = 86400.0;

/// The screen sizes a window or a headless session accepts, in pixels per side.
inline constexpr int kMinScreenSide = 200;
inline constexpr int kMaxScreenSide = 16384;
