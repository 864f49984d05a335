#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "user_record.h"

namespace server {

/// A player's place on the leaderboard: the rank (-1 without a record), the top ten, and the
/// players ranked index-10 .. index when the player is below the top ten. Rows come as their
/// JSON text (LeaderboardRowText) joined by commas, ready to go between the answer's brackets:
/// a store keeps each row's text from the moment it is written and the top ten's until it
/// changes, so an answer builds no JSON.
/// No rows: the default top ten, shared so that an answer allocates none for it.
inline const std::shared_ptr<const std::string> kNoRows = std::make_shared<const std::string>();

struct Standing {
    int64_t index = -1;
    std::shared_ptr<const std::string> top = kNoRows;
    std::string near;
};

/// Where devices, records and ranks are kept: SQLite beside an in-memory rank tree, or Redis.
/// Every method is safe to call from several threads at once.
class Store {
  public:
    virtual ~Store() = default;

    /// Registers id with the hash of its secret; false when the id is already registered.
    /// Throws std::runtime_error when the store fails (the router answers 503).
    virtual bool Register(const std::string& id, const std::string& secretHash) = 0;
    virtual std::optional<std::string> SecretHash(const std::string& id) = 0;

    virtual std::optional<nlohmann::json> Record(const std::string& id) = 0;

    /// Replaces the record with change(current record) as one atomic step; a refusal writes
    /// nothing. A successful write is durable (as the store promises) when this returns.
    using Change = std::function<WriteResult(const std::optional<nlohmann::json>&)>;
    virtual WriteResult Update(const std::string& id, const Change& change) = 0;

    virtual Standing Leaderboard(const std::string& id) = 0;

    /// True when the store answers (for /healthz).
    virtual bool Healthy() = 0;
};

}  // namespace server
