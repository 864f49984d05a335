#pragma once

#include <array>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "rank_index.h"
#include "user_record.h"

struct sqlite3;
struct sqlite3_stmt;

namespace server {

/// A text column of the current row, its bytes as stored ("" for NULL).
std::string ColumnText(sqlite3_stmt* statement, int column);

/// What the SQLite store keeps of a record in memory, and beside the record in its file: its
/// leaderboard row's text and its rank, worked out once when it is written, never per answer
/// and not again at start. (The record itself is read from the file when asked for.)
struct RecordEntry {
    std::string row;
    RankFields rank;

    static RecordEntry Of(const std::string& id, const nlohmann::json& record) {
        return {LeaderboardRowText(id, record), RankFieldsOf(record)};
    }
};
using LoadedPart = std::vector<std::pair<std::string, RecordEntry>>;

/// Records by id, in shards that fill at once on several threads at start.
class RecordMap {
  public:
    const RecordEntry* Find(const std::string& id) const;
    /// Inserts or replaces id's entry.
    void Put(const std::string& id, RecordEntry entry);
    void Erase(const std::string& id);
    /// Takes every entry of parts (which are left moved from), each shard on its own thread.
    void Fill(std::vector<LoadedPart>& parts);

  private:
    static constexpr size_t kShards = 16;
    using Shard = std::unordered_map<std::string, RecordEntry>;
    static size_t ShardOf(const std::string& id) { return std::hash<std::string>{}(id) % kShards; }
    std::array<Shard, kShards> shards_;
};

/// Every record of a store's file, read at start.
struct LoadedRecords {
    std::vector<LoadedPart> parts;  ///< the records, as each read connection found them
    std::vector<RankKey> ranked;    ///< every record's key, in rank order
    /// records whose row and rank were worked out again: the file lacked them (older) or held
    /// them as made under the other rank rule
    std::vector<std::string> completed;
    size_t damaged = 0;  ///< records that are not valid, left out
};

/// Reads the records table of the store at path (db is the store's open connection, which
/// has the table) on several read connections at once, each a range of rows, so that a
/// million players load in a fraction of a second. A record stored without its row and rank,
/// or with a rank made under another RankRule(), is parsed and checked; one that fails is
/// counted as damaged and left out.
LoadedRecords LoadRecords(const std::string& path, sqlite3* db);

}  // namespace server
