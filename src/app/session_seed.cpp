#include "app/session_seed.h"

#include <chrono>
#include <random>

#include "audio/audio_random.h"
#include "platform/random/random.h"

namespace {

std::uint64_t FreshSeed() {
    try {
        std::random_device device;
        return (std::uint64_t(device()) << 32) ^ std::uint64_t(device());
    } catch (const std::exception&) {
        // no entropy source: the clock still gives each session its own game
        return std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    }
}

}  // namespace

std::uint64_t SeedSession(const Options& options) {
    const std::uint64_t seed = options.seed ? *options.seed : FreshSeed();
    platform::Random::Seed(seed);
    AudioRandom::Seed(seed);  // the music's order repeats with the game
    return seed;
}
