#include "platform/random/random.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <mutex>
#include <random>
#include <string>

#include "platform/log/log.h"

namespace platform {
namespace {

uint64_t DefaultSeed() {
    // random_device may throw where the system offers no entropy source; a clock seed still
    // gives different runs, which is all an unseeded run needs.
    try {
        std::random_device device;
        return (uint64_t(device()) << 32) ^ uint64_t(device());
    } catch (const std::exception& e) {
        Log::Warning(std::string("No system entropy for the random generator (") + e.what() +
                     "): seeded from the clock");
        return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    }
}

struct Generator {
    std::mutex mutex;  // web request threads may draw numbers too
    std::mt19937_64 engine{DefaultSeed()};
};

Generator& Shared() {
    static Generator generator;
    return generator;
}

uint64_t Next() {
    Generator& g = Shared();
    std::lock_guard lock(g.mutex);
    return g.engine();
}

// Unbiased draw in [0, span): outputs below 2^64 mod span are rejected, so every residue is
// produced by the same number of accepted outputs.
uint64_t Below(uint64_t span) {
    const uint64_t rejectBelow = (0 - span) % span;
    uint64_t x = Next();
    while (x < rejectBelow) x = Next();
    return x % span;
}

// 53 random bits scaled by 1 / (2^53 - 1): exactly representable, and both 0 and 1 reachable.
double UnitInclusive() {
    constexpr double kScale = 1.0 / double((uint64_t(1) << 53) - 1);
    return double(Next() >> 11) * kScale;
}

}  // namespace

void Random::Seed(uint64_t seed) {
    Generator& g = Shared();
    std::lock_guard lock(g.mutex);
    g.engine.seed(seed);
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // The span of two ints can exceed INT_MAX, so it is computed in 64 bits.
    const uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(minInclusive));
    return int(int64_t(minInclusive) + int64_t(Below(span)));
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (!std::isfinite(minInclusive) || !std::isfinite(maxInclusive)) {
        Log::Warning("Random range [" + std::to_string(minInclusive) + ", " +
                     std::to_string(maxInclusive) + "] is not finite: lower bound used");
        return std::isfinite(minInclusive) ? minInclusive : 0.0f;
    }
    if (maxInclusive <= minInclusive) return minInclusive;
    // In double the width of even [-FLT_MAX, FLT_MAX] is finite; the clamp keeps the rounding
    // to float from stepping outside the range.
    const double width = double(maxInclusive) - double(minInclusive);
    const float value = float(double(minInclusive) + width * UnitInclusive());
    return std::clamp(value, minInclusive, maxInclusive);
}

float Random::Value() {
    return Range(0.0f, 1.0f);
}

}  // namespace platform
