#pragma once

#include <istream>
#include <ostream>

#include "app/options.h"

/// Runs the game scene with no window on a virtual 60 Hz clock, answering JSON-lines
/// commands. Returns the process exit code.
int RunHeadless(const Options& options, std::istream& commands, std::ostream& answers);
/// The demo bot: plays `throws` throws and prints one summary line.
int RunAutoplay(const Options& options, std::ostream& out);
