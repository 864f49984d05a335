#pragma once

#include <memory>
#include <string>

#include "store.h"

namespace server {

enum class SyncMode { Full, Normal };

/// Records and devices in one SQLite file (WAL; with SyncMode::Full every acknowledged write
/// is on disk), mirrored in memory with an order-statistic rank tree rebuilt at start. Writes
/// that arrive together are committed together (one disk sync for the group); readers see a
/// write once it is committed.
/// ":memory:" keeps everything in memory (the fuzzer).
class SqliteStore : public Store {
  public:
    /// Throws std::runtime_error when the file cannot be opened or is not a store.
    SqliteStore(const std::string& path, SyncMode sync);
    ~SqliteStore() override;

    bool Register(const std::string& id, const std::string& secretHash) override;
    std::optional<std::string> SecretHash(const std::string& id) override;
    std::optional<nlohmann::json> Record(const std::string& id) override;
    WriteResult Update(const std::string& id, const Change& change) override;
    Standing Leaderboard(const std::string& id) override;
    bool Healthy() override { return true; }

    /// Inserts many records in one transaction, before the store serves (benchmarks seed 100k
    /// players with it).
    void BulkLoad(const std::vector<std::pair<std::string, nlohmann::json>>& records,
                  const std::string& secretHash);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace server
