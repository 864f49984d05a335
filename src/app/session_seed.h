#pragma once

#include <cstdint>

#include "app/options.h"

/// Seeds the game's and the music's random numbers for this session: with --seed, else with a
/// fresh number from the system, so that every session's seed is known to its replay.
std::uint64_t SeedSession(const Options& options);
