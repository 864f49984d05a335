/*
 * Loads the records table into memory at start and holds it in a map split into shards by id.
 * LoadRecords divides the rowids into ranges, reads each on its own thread into its own Part, and
 * merges the sorted rank keys into one order. RecordMap::Fill then moves the loaded parts into the
 * shards, one thread per shard. The threads share no locks: each writes only to its own slot, and
 * results are used after the join. RecordMap's methods take no lock either, so callers must keep
 * writes apart from other access.
 */
#include "sqlite_load.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

#include <sqlite3.h>

#include "verified_score.h"

namespace server {

using nlohmann::json;

// A NULL column reads as an empty string. The length is asked for after the text, since fetching
// the text may convert the value, and the bytes are copied because SQLite's pointer lasts only
// until the statement moves on.
std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(statement, column))) : "";
}

namespace {

/// What one read connection found in its range of rows.
struct Part {
    // Each row that is served adds one entry here and one key to keys; a damaged row adds neither.
    LoadedPart records;
    std::vector<RankKey> keys;  // sorted before the parts are merged
    std::vector<std::string> completed;
    size_t damaged = 0;
};

// Both ends of the range are included. The caller gives each thread its own Part, so nothing here
// is locked.
void ReadRange(sqlite3* db, int64_t first, int64_t last, Part& part) {
    const int rule = RankRule();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT id, doc, row, score, updated, ranked_by FROM records "
                           "WHERE rowid BETWEEN ?1 AND ?2",
                           -1, &s, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db));
    sqlite3_bind_int64(s, 1, first);
    sqlite3_bind_int64(s, 2, last);
    while (sqlite3_step(s) == SQLITE_ROW) {
        std::string id = ColumnText(s, 0);
        RecordEntry entry;
        // A row and rank worked out under the rule this start ranks by are taken as they are;
        // one from a file from before rows were kept, or made under the other rule, is worked
        // out again from the record.
        if (sqlite3_column_type(s, 2) != SQLITE_NULL && sqlite3_column_int(s, 5) == rule) {
            entry.row = ColumnText(s, 2);
            // The rank is the score and the update time; the time is unsigned in memory but stored
            // in SQLite's signed 64-bit integer, so it is cast back.
            entry.rank = {sqlite3_column_int64(s, 3),
                          static_cast<uint64_t>(sqlite3_column_int64(s, 4))};
        } else {
            const json doc = json::parse(ColumnText(s, 1), nullptr, false);
            if (doc.is_discarded() || StoredRecordProblem(doc, id)) {
                ++part.damaged;  // kept on disk for a person to look at, served as absent
                continue;
            }
            entry = RecordEntry::Of(id, doc);
            // Notes the ids whose row and rank were worked out here rather than read from their
            // columns.
            part.completed.push_back(id);
        }
        // The key is made before the next line moves id and entry away.
        part.keys.push_back(RankKey::Of(id, entry.rank));
        part.records.emplace_back(std::move(id), std::move(entry));
    }
    sqlite3_finalize(s);
    // Sorting here spreads the work over the reader threads, and MergeSorted needs every run
    // sorted.
    std::sort(part.keys.begin(), part.keys.end());
}

int64_t LargestRowid(sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT max(rowid) FROM records", -1, &s, nullptr);
    // On an empty table max() still yields one row, holding NULL, which reads as 0; the range 1 to
    // 0 then selects nothing.
    const int64_t largest = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
    sqlite3_finalize(s);
    return largest;
}

/// Merges sorted runs pairwise, the pairs of each level at once, into one sorted run.
std::vector<RankKey> MergeSorted(std::vector<std::vector<RankKey>> runs) {
    while (runs.size() > 1) {
        // Rounding up leaves room for an unpaired run: 5 runs become 3, then 2, then 1.
        std::vector<std::vector<RankKey>> merged((runs.size() + 1) / 2);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < merged.size(); ++i)
            threads.emplace_back([&, i] {
                // With 5 runs, i = 2 gives 2 * 2 + 1 = 5, so the last run has no partner and is
                // moved on as it is.
                if (2 * i + 1 == runs.size()) {
                    merged[i] = std::move(runs[2 * i]);
                    return;
                }
                auto& a = runs[2 * i];
                auto& b = runs[2 * i + 1];
                merged[i].reserve(a.size() + b.size());
                std::merge(std::make_move_iterator(a.begin()), std::make_move_iterator(a.end()),
                           std::make_move_iterator(b.begin()), std::make_move_iterator(b.end()),
                           std::back_inserter(merged[i]));
            });
        // The threads read runs and write merged by reference, so all must finish before runs is
        // replaced.
        for (auto& t : threads) t.join();
        runs = std::move(merged);
    }
    return runs.empty() ? std::vector<RankKey>() : std::move(runs[0]);
}

}  // namespace

// Gives null for an unknown id. The pointer leads into the shard, so it must not be used after
// that id is erased.
const RecordEntry* RecordMap::Find(const std::string& id) const {
    const Shard& shard = shards_[ShardOf(id)];
    const auto it = shard.find(id);
    return it == shard.end() ? nullptr : &it->second;
}

void RecordMap::Put(const std::string& id, RecordEntry entry) {
    shards_[ShardOf(id)].insert_or_assign(id, std::move(entry));
}

void RecordMap::Erase(const std::string& id) {
    shards_[ShardOf(id)].erase(id);
}

// Consumes the parts: their ids and entries are moved out. If an id occurs twice, the later one
// wins.
void RecordMap::Fill(std::vector<LoadedPart>& parts) {
    size_t total = 0;
    std::vector<std::vector<uint8_t>> shardOf;
    for (const auto& part : parts) {
        total += part.size();
        auto& of = shardOf.emplace_back(part.size());
        // The shard numbers are worked out before any thread starts, because the fillers scan ids
        // that another thread may be moving away. They are kept in bytes, so kShards must not
        // exceed 256.
        for (size_t i = 0; i < part.size(); ++i)
            of[i] = static_cast<uint8_t>(ShardOf(part[i].first));
    }
    std::vector<std::thread> fillers;
    for (size_t s = 0; s < kShards; ++s)
        fillers.emplace_back([&, s] {
            // Reserves an even share plus a little slack, to avoid most rehashing while filling.
            shards_[s].reserve(shards_[s].size() + total / kShards + 16);
            for (size_t p = 0; p < parts.size(); ++p)
                for (size_t i = 0; i < parts[p].size(); ++i)
                    if (shardOf[p][i] == s)
                        shards_[s].insert_or_assign(std::move(parts[p][i].first),
                                                    std::move(parts[p][i].second));
        });
    for (auto& t : fillers) t.join();
}

LoadedRecords LoadRecords(const std::string& path, sqlite3* db) {
    const int64_t largest = LargestRowid(db);
    // An in-memory store has no file a second connection could read.
    const bool inMemory = path == ":memory:" || path.empty();
    // Small tables are read in one part. Otherwise there is one part per hardware thread, at most
    // 8; the lower bound covers hardware_concurrency() returning 0 when it cannot tell.
    const int64_t parts = inMemory || largest < 20000
                              ? 1
                              : std::clamp<int64_t>(std::thread::hardware_concurrency(), 1, 8);
    std::vector<Part> found(static_cast<size_t>(parts));
    std::vector<std::thread> readers;
    std::vector<std::string> failures(found.size());
    for (int64_t p = 0; p < parts; ++p)
        readers.emplace_back([&, p] {
            // The ranges meet without gap or overlap: 20001 rowids in 2 parts give 1 to 10000 and
            // 10001 to 20001. Deleted rows only make the parts uneven.
            const int64_t first = p * largest / parts + 1, last = (p + 1) * largest / parts;
            // A single part uses the caller's connection, the only one that can see an in-memory
            // store.
            if (parts == 1) return ReadRange(db, 1, largest, found[0]);
            sqlite3* reader = nullptr;
            try {
                if (sqlite3_open_v2(path.c_str(), &reader,
                                    SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                                    nullptr) != SQLITE_OK)
                    throw std::runtime_error("cannot open " + path + " to read it");
                ReadRange(reader, first, last, found[size_t(p)]);
            } catch (const std::exception& e) {
                // Each reader keeps its failure in its own slot, and LoadRecords throws the first
                // one after the join.
                failures[size_t(p)] = e.what();
            }
            // Closed on failure as well, since SQLite usually hands back a handle even when
            // opening fails; closing null does nothing.
            sqlite3_close_v2(reader);
        });
    for (auto& t : readers) t.join();
    for (const auto& failure : failures)
        if (!failure.empty()) throw std::runtime_error(failure);

    LoadedRecords loaded;
    std::vector<std::vector<RankKey>> runs;
    for (auto& part : found) {
        loaded.parts.push_back(std::move(part.records));
        std::move(part.completed.begin(), part.completed.end(),
                  std::back_inserter(loaded.completed));
        loaded.damaged += part.damaged;
        runs.push_back(std::move(part.keys));
    }
    loaded.ranked = MergeSorted(std::move(runs));
    return loaded;
}

}  // namespace server
