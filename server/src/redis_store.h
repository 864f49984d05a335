#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "store.h"

namespace server {

/// Devices, records and ranks in Redis 7, shared by every server process that names the same
/// Redis: "ct:dev:<id>" the secret's hash, "ct:rec:<id>" the record's JSON, the sorted set
/// "ct:rank" of encoded rank keys (all of score 0, so that byte order ranks them) and the hash
/// "ct:rankkey" from id to its member. A record's change is one WATCH/MULTI/EXEC transaction.
class RedisStore : public Store {
  public:
    /// Connects to host:port; throws std::runtime_error when Redis does not answer. No call
    /// waits longer than timeout: one that does fails (the request answers 503), and for the
    /// next second every call fails at once, so that a frozen Redis holds no request thread.
    RedisStore(const std::string& host, int port,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(300));
    ~RedisStore() override;

    bool Register(const std::string& id, const std::string& secretHash) override;
    std::optional<std::string> SecretHash(const std::string& id) override;
    std::optional<nlohmann::json> Record(const std::string& id) override;
    WriteResult Update(const std::string& id, const Change& change) override;
    Standing Leaderboard(const std::string& id) override;
    bool Healthy() override;

    /// Writes many records through one pipeline (benchmarks seed players with it).
    void BulkLoad(const std::vector<std::pair<std::string, nlohmann::json>>& records,
                  const std::string& secretHash);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace server
