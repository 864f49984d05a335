#pragma once

#include <string>

namespace platform::net {

/// Where the game's online service answers: one base address ("service" in services.json) and
/// the endpoints derived from it. The file in the data directory wins over the one shipped in
/// data/; with neither readable the game uses http://127.0.0.1:8790, where scripts/serve
/// listens.
struct ServiceConfig {
    std::string service;       ///< "http://127.0.0.1:8790", no trailing slash
    std::string database;      ///< root of the record tree: nodes are <database>/<path>.json
    std::string leaderboard;   ///< followed by "getUserRankV2/" and the user id
    std::string ipEcho;        ///< answers the caller's address as plain text
    std::string geolocation;   ///< followed by an address and "/json/"
    std::string remoteConfig;  ///< the flat JSON object of remote configuration
    std::string health;        ///< the reachability probe

    static ServiceConfig ForService(std::string base);
};

inline constexpr const char* kDefaultService = "http://127.0.0.1:8790";

/// Reads dataDir/services.json, else shippedDir/services.json; a file that is missing or
/// malformed (not an object, no http(s) address, plain http:// to a host other than a loopback
/// address) is logged and the next choice is taken.
ServiceConfig LoadServiceConfig(const std::string& dataDir, const std::string& shippedDir);

}  // namespace platform::net
