#pragma once

#include "app/options.h"

/// Opens the game window and runs until it is closed, or until the screenshot has been
/// written. A screenshot draws offscreen when there is no display; a game to play refuses to
/// start without one. Returns the process exit code.
int RunWindowed(const Options& options);
