#pragma once

#include <cstdint>

/// The audio's own uniform random numbers: which variant of a hit or throw sounds, which
/// track plays next. They are kept apart from the game's generator so that sound and music
/// never change what the game draws next: a seeded run plays the same game with sound on or
/// off. Unseeded, each run shuffles differently; a runner given a seed seeds this too.
class AudioRandom {
  public:
    static void Seed(uint64_t seed);
    /// A uniform int in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
};
