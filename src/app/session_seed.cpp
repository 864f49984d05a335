#include "app/session_seed.h"

#include <chrono>
#include <filesystem>
#include <random>

#include "app/replay_format.h"
#include "audio/audio_random.h"
#include "platform/device/device_id.h"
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

void SeedGenerators(const SessionSeed& session) {
    const std::uint64_t mixed =
        session.given || session.player.empty()
            ? session.seed
            : replay::Fnv1a(session.player.data(), session.player.size(), session.seed);
    platform::Random::Seed(mixed);
    AudioRandom::Seed(mixed);  // the music's order repeats with the game
}

SessionSeed SeedSession(const Options& options) {
    SessionSeed session;
    session.seed = options.seed ? *options.seed : FreshSeed();
    session.given = options.seed.has_value();
    if (!options.dataDir.empty()) {
        std::error_code ec;  // the id is kept in the data directory, made here if need be
        std::filesystem::create_directories(options.dataDir, ec);
        session.player = platform::DeviceIdentifier(options.dataDir);
    }
    SeedGenerators(session);
    return session;
}
