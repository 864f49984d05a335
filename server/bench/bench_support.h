#pragma once

// What both benchmark programs need: seeded players; real redis-server and cube-toss-server
// processes on loopback come from the tests' processes.h. Nothing here is used by the server.
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "../tests/processes.h"

namespace bench {

/// The secret every seeded player signs in with (the store keeps its hash only).
inline const std::string kSeedSecret(64, 'a');

inline std::string PlayerId(int64_t i) {
    return "p" + std::to_string(i);
}

/// n players with scores spread over many values and some ties.
inline std::vector<std::pair<std::string, nlohmann::json>> Players(int64_t n, unsigned seed = 1) {
    std::mt19937_64 random(seed);
    std::vector<std::pair<std::string, nlohmann::json>> players;
    players.reserve(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i)
        players.emplace_back(PlayerId(i),
                             nlohmann::json{{"name", "player " + std::to_string(i)},
                                            {"score", static_cast<int64_t>(random() % 2000000)},
                                            {"userId", PlayerId(i)},
                                            {"lastUpdateTime", std::to_string(1700000000000 + i)},
                                            {"clientVersion", 10},
                                            {"flag", static_cast<int>(random() % 184)}});
    return players;
}

}  // namespace bench
