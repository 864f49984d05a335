#pragma once

#include <cstdint>

namespace platform {

/// Uniform random numbers for the game, seedable for repeatable runs (--seed).
///
/// One process-wide generator (a 64-bit Mersenne Twister) is shared by every caller and
/// default-seeded from std::random_device. The mapping from generator output to ranges is our
/// own rather than the standard library's distributions, so a given seed yields the same
/// numbers with every compiler and standard library. Safe to call from several threads.
class Random {
  public:
    /// Restarts the generator: after Seed(s) the same calls return the same numbers.
    static void Seed(uint64_t seed);

    /// A uniform int in [minInclusive, maxExclusive); returns minInclusive when
    /// maxExclusive <= minInclusive.
    static int Range(int minInclusive, int maxExclusive);

    /// A uniform float in [minInclusive, maxInclusive]; returns minInclusive when
    /// maxInclusive <= minInclusive. A non-finite bound is logged and gives minInclusive
    /// (or 0 when minInclusive itself is not finite).
    static float Range(float minInclusive, float maxInclusive);

    /// A uniform float in [0, 1].
    static float Value();
};

}  // namespace platform
