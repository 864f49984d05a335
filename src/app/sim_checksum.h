#pragma once

#include <cstdint>

#include "platform/scene/scene.h"

/// A 64-bit hash of the simulation's state: the clocks, the scores, and every cube's number,
/// pose and velocity bit for bit. Two plays that agree on it stood in the same game; what only
/// the online service or the screen decides (the best score merged from the record, the
/// interface) is left out.
std::uint64_t SimulationChecksum(const platform::Scene& scene);
/// For finding where a recording and its replay part: with CUBE_REPLAY_TRACE=PATH set, both
/// append the whole state dump at every check to PATH.rec and PATH.play, for a diff.
void TraceState(platform::Scene& scene, const char* who);
