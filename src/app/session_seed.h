#pragma once

#include <cstdint>
#include <string>

#include "app/options.h"

/// Who plays and with which seed: what a replay needs to deal the same cubes again.
struct SessionSeed {
    std::uint64_t seed = 0;  ///< --seed, else a fresh number from the system
    std::string player;      ///< the device's id, the online record's key (empty: none)
    bool given = false;      ///< --seed: the seed alone deals the game, whoever plays
};

/// Seeds the game's and the music's random numbers for this session. A player's own session
/// mixes the fresh seed with the player's id: a replay deals the same game only to the player
/// who played it, so another player's replay sent as one's own plays to another game. With
/// --seed the seed alone deals (the same seed plays the same game anywhere), and the service
/// ranks no such replay.
SessionSeed SeedSession(const Options& options);
/// Seeds the generators as SeedSession does, for a replay of `session`.
void SeedGenerators(const SessionSeed& session);
