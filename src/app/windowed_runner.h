#pragma once

#include "app/options.h"

/// Opens the game window (offscreen when there is no display) and runs until it is closed,
/// or until the screenshot has been written. Returns the process exit code.
int RunWindowed(const Options& options);
