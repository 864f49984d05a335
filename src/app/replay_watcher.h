#pragma once

#include <string>

/// Opens the replay at `path` in a window of its own (this program again, with --replay), so
/// that the game it was asked from plays on; false when it cannot be started.
bool WatchReplayInWindow(const std::string& path);
