#pragma once

#include <string>

#include "platform/window/window_event.h"

/// The game window's place, size and fullscreen state, kept between runs in "window.json" in
/// the player's data directory.
constexpr const char* kWindowPlacementFile = "window.json";

/// The placement stored in `dataDir`, or `fallback` when there is none. A damaged file or one
/// with a size outside 200 to 16384 pixels is logged and passed over.
platform::WindowPlacement LoadWindowPlacement(const std::string& dataDir,
                                              const platform::WindowPlacement& fallback);
/// Stores the placement (written to a side file and renamed, so a kill leaves the old one).
void SaveWindowPlacement(const std::string& dataDir, const platform::WindowPlacement& placement);
