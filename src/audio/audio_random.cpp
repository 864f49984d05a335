/*
 * Draws uniform integers from one process-wide 64-bit engine, seeded unpredictably unless Seed
 * replaces its state.
 */
#include "audio/audio_random.h"

#include <chrono>
#include <exception>
#include <random>

namespace {

uint64_t DefaultSeed() {
    try {
        std::random_device device;
        return (uint64_t(device()) << 32) ^ uint64_t(device());
    } catch (const std::exception&) {
        return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    }
}

std::mt19937_64& Engine() {
    static std::mt19937_64 engine{DefaultSeed()};
    return engine;
}

}  // namespace

void AudioRandom::Seed(uint64_t seed) {
    Engine().seed(seed);
}

int AudioRandom::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened first, since the difference of two ints can overflow an int.
    const uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(minInclusive));
    // Outputs below 2^64 mod span are rejected, so that every value is equally likely.
    const uint64_t rejectBelow = (0 - span) % span;
    // For a span of 3, 2^64 mod 3 is 1, so only 0 is redrawn and each remainder keeps equally many
    // outputs.
    uint64_t x = Engine()();
    while (x < rejectBelow) x = Engine()();
    return int(int64_t(minInclusive) + int64_t(x % span));
}
