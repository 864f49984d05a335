#include "sqlite_store.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include <sqlite3.h>

#include "rank_index.h"
#include "server_log.h"

namespace server {

using nlohmann::json;

namespace {

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt); }
};

/// A record as memory keeps it: the text the file holds, its leaderboard row's text and its
/// rank, all worked out once when it is written (or loaded), never per answer.
struct Entry {
    std::string doc;
    std::string row;
    RankFields rank;

    static Entry Of(const std::string& id, const json& record) {
        return {record.dump(), LeaderboardRowText(id, record), RankFieldsOf(record)};
    }
};

}  // namespace

struct SqliteStore::Impl {
    sqlite3* db = nullptr;
    Statement insertDevice, upsertRecord, deleteRecord;
    std::shared_mutex memoryMutex;  // the committed copy below, read by every request
    std::unordered_map<std::string, std::string> secrets;
    std::unordered_map<std::string, Entry> records;
    RankIndex ranks;
    std::shared_ptr<const std::string> top = std::make_shared<const std::string>();

    // Group commit: writers queue their changes and one of them (the leader) commits the whole
    // queue in one transaction, so one disk sync acknowledges many writes. A change is worked
    // out against the newest value, committed or still queued.
    struct Pending {
        bool device = false;  // a registration; else a record change
        std::string id;
        std::optional<Entry> record;  // nullopt: the record goes
        std::string secretHash;
    };
    std::mutex writeMutex;  // guards everything from here down
    std::condition_variable committed;
    std::vector<Pending> queued;
    std::unordered_map<std::string, std::pair<uint64_t, std::optional<json>>> queuedRecords;
    std::unordered_map<std::string, uint64_t> queuedDevices;
    uint64_t nextBatch = 1;            // the batch that queued changes join
    uint64_t doneBatch = 0;            // the last batch committed (or failed)
    std::set<uint64_t> failedBatches;  // recent batches whose commit failed
    bool leading = false;

    // Closes once the statements above are finalized by their own destructors.
    ~Impl() { sqlite3_close_v2(db); }

    void Exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::string text = error ? error : "unknown error";
            sqlite3_free(error);
            throw std::runtime_error(std::string("sqlite: ") + text + " in " + sql);
        }
    }
    void Prepare(Statement& s, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &s.stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db));
    }
    bool Step(Statement& s) {
        const int rc = sqlite3_step(s.stmt);
        sqlite3_reset(s.stmt);
        sqlite3_clear_bindings(s.stmt);
        if (rc != SQLITE_DONE) LogLine("store", std::string("write failed: ") + sqlite3_errmsg(db));
        return rc == SQLITE_DONE;
    }
    static void Bind(Statement& s, int index, const std::string& text) {
        sqlite3_bind_text(s.stmt, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }

    /// Reads the file into memory. The parsing is spread over the machine's cores and the rank
    /// tree is built from keys sorted beforehand, so that a million players load in well under a
    /// second.
    void Load() {
        Statement devices, rows;
        Prepare(devices, "SELECT id, secret_hash FROM devices");
        while (sqlite3_step(devices.stmt) == SQLITE_ROW)
            secrets[Text(devices.stmt, 0)] = Text(devices.stmt, 1);
        Prepare(rows, "SELECT id, doc FROM records");
        std::vector<std::pair<std::string, std::string>> stored;
        while (sqlite3_step(rows.stmt) == SQLITE_ROW)
            stored.emplace_back(Text(rows.stmt, 0), Text(rows.stmt, 1));

        std::vector<std::optional<Entry>> entries(stored.size());
        ParallelFor(stored.size(), [&](size_t i) {
            const auto& [id, text] = stored[i];
            json doc = json::parse(text, nullptr, false);
            if (!doc.is_discarded() && !RecordProblem(doc, id)) entries[i] = Entry::Of(id, doc);
        });
        std::vector<RankKey> keys;
        keys.reserve(stored.size());
        for (size_t i = 0; i < stored.size(); ++i)
            if (entries[i]) keys.push_back(RankKey::Of(stored[i].first, entries[i]->rank));
        if (const size_t damaged = stored.size() - keys.size())
            // kept on disk for a person to look at, served as absent
            LogLine("store", std::to_string(damaged) + " damaged records left out");

        std::thread tree([&] {
            std::sort(keys.begin(), keys.end());
            for (const auto& key : keys) ranks.Insert(key);
        });
        records.reserve(keys.size());
        for (size_t i = 0; i < stored.size(); ++i)
            if (entries[i]) records.emplace(std::move(stored[i].first), std::move(*entries[i]));
        tree.join();
        RebuildTop();
    }
    /// Runs work(i) for every i below n on all cores.
    template <class Work>
    static void ParallelFor(size_t n, const Work& work) {
        const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 16);
        std::vector<std::thread> pool;
        for (size_t t = 0; t < threads; ++t)
            pool.emplace_back([&, t] {
                for (size_t i = t * n / threads; i < (t + 1) * n / threads; ++i) work(i);
            });
        for (auto& thread : pool) thread.join();
    }
    static std::string Text(sqlite3_stmt* s, int col) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, col))) : "";
    }

    /// Waits until the batch holding the caller's change is committed, committing batches
    /// itself while no other writer does; false when that batch failed.
    bool CommitQueued(std::unique_lock<std::mutex>& lock) {
        const uint64_t mine = nextBatch;
        while (doneBatch < mine) {
            if (leading) {
                committed.wait(lock);
                continue;
            }
            leading = true;
            const uint64_t batch = nextBatch++;
            std::vector<Pending> work;
            work.swap(queued);
            lock.unlock();
            const bool ok = Persist(work);
            if (ok) ApplyToMemory(work);
            lock.lock();
            if (!ok) {
                failedBatches.insert(batch);
                if (failedBatches.size() > 64) failedBatches.erase(failedBatches.begin());
            }
            std::erase_if(queuedRecords, [&](const auto& e) { return e.second.first <= batch; });
            std::erase_if(queuedDevices, [&](const auto& e) { return e.second <= batch; });
            doneBatch = batch;
            leading = false;
            committed.notify_all();
        }
        return failedBatches.count(mine) == 0;
    }

    bool Persist(const std::vector<Pending>& work) {
        char* error = nullptr;
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, &error) != SQLITE_OK) {
            LogLine("store", std::string("cannot begin a write: ") + (error ? error : ""));
            sqlite3_free(error);
            return false;
        }
        bool ok = true;
        for (const auto& p : work) {
            if (p.device) {
                Bind(insertDevice, 1, p.id);
                Bind(insertDevice, 2, p.secretHash);
                ok = Step(insertDevice) && ok;
            } else if (p.record) {
                Bind(upsertRecord, 1, p.id);
                Bind(upsertRecord, 2, p.record->doc);
                ok = Step(upsertRecord) && ok;
            } else {
                Bind(deleteRecord, 1, p.id);
                ok = Step(deleteRecord) && ok;
            }
        }
        if (ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, &error) == SQLITE_OK) return true;
        LogLine("store",
                std::string("a write failed and was rolled back: ") + (error ? error : ""));
        sqlite3_free(error);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }

    void ApplyToMemory(std::vector<Pending>& work) {
        std::unique_lock memory(memoryMutex);
        bool topChanged = false;
        for (auto& p : work) {
            if (p.device) {
                secrets.emplace(p.id, p.secretHash);
                continue;
            }
            topChanged = Replace(p.id, std::move(p.record)) || topChanged;
        }
        if (topChanged) RebuildTop();
    }

    /// Puts record (or its absence) in place of id's; true when the top ten may have changed.
    /// The caller holds memoryMutex exclusively.
    bool Replace(const std::string& id, std::optional<Entry> record) {
        bool inTop = false;
        if (const auto old = records.find(id); old != records.end()) {
            const RankKey key = RankKey::Of(id, old->second.rank);
            inTop = ranks.RankOf(key) <= 10;
            ranks.Erase(key);
            records.erase(old);
        }
        if (record) {
            const RankKey key = RankKey::Of(id, record->rank);
            ranks.Insert(key);
            inTop = inTop || ranks.RankOf(key) <= 10;
            records.emplace(id, std::move(*record));
        }
        return inTop;
    }

    void RebuildTop() { top = std::make_shared<const std::string>(JoinedRows(1, 10)); }

    /// The rows ranked first..last, joined by commas.
    std::string JoinedRows(int64_t first, int64_t last) const {
        std::string rows;
        rows.reserve(static_cast<size_t>(last - first + 1) * 128);
        ranks.ForEachAt(first, last, [&](const RankKey& key) {
            if (!rows.empty()) rows += ',';
            rows += records.at(key.id).row;
        });
        return rows;
    }
};

SqliteStore::SqliteStore(const std::string& path, SyncMode sync) : impl_(new Impl) {
    if (sqlite3_open_v2(path.c_str(), &impl_->db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open the store at " + path);
    impl_->Exec("PRAGMA journal_mode=WAL");
    impl_->Exec(sync == SyncMode::Full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    impl_->Exec(
        "CREATE TABLE IF NOT EXISTS devices (id TEXT PRIMARY KEY, secret_hash TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS records (id TEXT PRIMARY KEY, doc TEXT NOT NULL);");
    impl_->Prepare(impl_->insertDevice,
                   "INSERT OR IGNORE INTO devices (id, secret_hash) VALUES (?1, ?2)");
    impl_->Prepare(impl_->upsertRecord,
                   "INSERT INTO records (id, doc) VALUES (?1, ?2) "
                   "ON CONFLICT(id) DO UPDATE SET doc = excluded.doc");
    impl_->Prepare(impl_->deleteRecord, "DELETE FROM records WHERE id = ?1");
    impl_->Load();
}

SqliteStore::~SqliteStore() = default;

bool SqliteStore::Register(const std::string& id, const std::string& secretHash) {
    std::unique_lock lock(impl_->writeMutex);
    if (impl_->queuedDevices.count(id) || SecretHash(id)) return false;
    impl_->queuedDevices[id] = impl_->nextBatch;
    impl_->queued.push_back({true, id, std::nullopt, secretHash});
    if (!impl_->CommitQueued(lock)) throw std::runtime_error("a registration could not be stored");
    return true;
}

std::optional<std::string> SqliteStore::SecretHash(const std::string& id) {
    std::shared_lock read(impl_->memoryMutex);
    const auto it = impl_->secrets.find(id);
    if (it == impl_->secrets.end()) return std::nullopt;
    return it->second;
}

std::optional<json> SqliteStore::Record(const std::string& id) {
    std::string doc;
    {
        std::shared_lock read(impl_->memoryMutex);
        const auto it = impl_->records.find(id);
        if (it == impl_->records.end()) return std::nullopt;
        doc = it->second.doc;
    }
    return json::parse(doc);  // our own text, checked when it was written or loaded
}

WriteResult SqliteStore::Update(const std::string& id, const Change& change) {
    std::unique_lock lock(impl_->writeMutex);
    const auto queued = impl_->queuedRecords.find(id);
    const std::optional<json> current =
        queued != impl_->queuedRecords.end() ? queued->second.second : Record(id);
    WriteResult result = change(current);
    if (result.errorStatus || (!result.record && !current)) return result;
    impl_->queuedRecords[id] = {impl_->nextBatch, result.record};
    std::optional<Entry> entry;
    if (result.record) entry = Entry::Of(id, *result.record);
    impl_->queued.push_back({false, id, std::move(entry), {}});
    if (!impl_->CommitQueued(lock)) return {std::nullopt, 503, "the store failed"};
    return result;
}

Standing SqliteStore::Leaderboard(const std::string& id) {
    std::shared_lock read(impl_->memoryMutex);
    Standing s;
    s.top = impl_->top;
    const auto it = impl_->records.find(id);
    if (it == impl_->records.end()) return s;
    s.index = impl_->ranks.RankOf(RankKey::Of(id, it->second.rank));
    if (s.index > 10) s.near = impl_->JoinedRows(s.index - 10, s.index);
    return s;
}

void SqliteStore::BulkLoad(const std::vector<std::pair<std::string, json>>& records,
                           const std::string& secretHash) {
    std::unique_lock write(impl_->writeMutex);
    impl_->Exec("BEGIN");
    for (const auto& [id, doc] : records) {
        Impl::Bind(impl_->insertDevice, 1, id);
        Impl::Bind(impl_->insertDevice, 2, secretHash);
        impl_->Step(impl_->insertDevice);
        Impl::Bind(impl_->upsertRecord, 1, id);
        Impl::Bind(impl_->upsertRecord, 2, doc.dump());
        impl_->Step(impl_->upsertRecord);
    }
    impl_->Exec("COMMIT");
    std::unique_lock memory(impl_->memoryMutex);
    for (const auto& [id, doc] : records) {
        impl_->secrets[id] = secretHash;
        impl_->Replace(id, Entry::Of(id, doc));
    }
    impl_->RebuildTop();
}

}  // namespace server
