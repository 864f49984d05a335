#include "sqlite_store.h"

#include <algorithm>
#include <array>
#include <atomic>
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
#include "sqlite_load.h"
#include "verified_score.h"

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

using Entry = RecordEntry;

}  // namespace

struct SqliteStore::Impl {
    std::string path;
    sqlite3* db = nullptr;
    Statement insertDevice, upsertRecord, deleteRecord;
    // Secrets and records are read from the file, on read connections that never wait for a
    // commit (nor for each other): a million of them need not be loaded before the first
    // answer. Connections are kept for the next reader.
    struct Reader {
        sqlite3* db = nullptr;
        bool owned = false;  // false: the store's own connection (an in-memory store)
        Statement secret, record;
        ~Reader() {
            if (owned) sqlite3_close_v2(db);  // closes once the statements are finalized
        }
    };
    std::mutex readersMutex;
    std::vector<std::unique_ptr<Reader>> idleReaders;

    // Checkpoints (copying the write-ahead log into the file) run on a thread and connection of
    // their own, so that no commit, and no write waiting for it, waits for one.
    std::thread checkpointer;
    std::mutex checkpointMutex;
    std::condition_variable checkpointDue;
    bool checkpointWanted = false, checkpointStopping = false;
    static constexpr int kCheckpointPages = 1000;

    static int AfterCommit(void* self, sqlite3*, const char*, int walPages) {
        if (walPages >= kCheckpointPages) {
            auto* impl = static_cast<Impl*>(self);
            {
                std::lock_guard lock(impl->checkpointMutex);
                impl->checkpointWanted = true;
            }
            impl->checkpointDue.notify_one();
        }
        return SQLITE_OK;
    }

    void CheckpointLoop(sqlite3* on) {
        std::unique_lock lock(checkpointMutex);
        for (;;) {
            checkpointDue.wait(lock, [&] { return checkpointWanted || checkpointStopping; });
            if (checkpointStopping) break;
            checkpointWanted = false;
            lock.unlock();
            // Busy: it met the committer updating the log's header and would have had to
            // wait for its lock; it never does, and the next commit asks again.
            const int rc =
                sqlite3_wal_checkpoint_v2(on, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            if (rc != SQLITE_OK && rc != SQLITE_BUSY)
                LogLine("store", std::string("a checkpoint failed: ") + sqlite3_errmsg(on));
            lock.lock();
        }
        sqlite3_close_v2(on);
    }

    void StartCheckpointer() {
        if (path == ":memory:" || path.empty()) return;
        sqlite3* on = nullptr;
        if (sqlite3_open_v2(path.c_str(), &on, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            sqlite3_close_v2(on);
            throw std::runtime_error("sqlite: cannot open " + path + " for checkpoints");
        }
        sqlite3_busy_timeout(on, 5000);
        // A connection finds the file in WAL mode, and opens its log, only at its first read: a
        // checkpoint asked of one that never read does nothing at all.
        char* error = nullptr;
        if (sqlite3_exec(on, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &error) !=
            SQLITE_OK) {
            const std::string why = error ? error : "";
            sqlite3_free(error);
            sqlite3_close_v2(on);
            throw std::runtime_error("sqlite: cannot read " + path + " for checkpoints: " + why);
        }
        sqlite3_wal_hook(db, &Impl::AfterCommit, this);  // instead of checkpoints in COMMIT
        checkpointer = std::thread([this, on] { CheckpointLoop(on); });
    }
    std::shared_mutex memoryMutex;  // the committed copy below, read by every request
    RecordMap records;
    RankIndex ranks;
    std::shared_ptr<const std::string> top = std::make_shared<const std::string>();

    // Group commit: writers queue their changes and the committer thread commits the whole
    // queue in one transaction, so one disk sync acknowledges many writes; while it syncs, the
    // next batch gathers, and it takes that one up at once. A change is worked out against the
    // newest value, committed or still queued.
    struct Pending {
        bool device = false;  // a registration; else a record change
        std::string id;
        std::optional<Entry> record;  // nullopt: the record goes
        std::string doc;              // the record's text
        std::string secretHash;
    };
    std::array<std::mutex, 256> recordLocks;  // one change at a time per record, by id's hash
    std::mutex writeMutex;                    // guards everything from here down
    std::condition_variable work;             // wakes the committer
    // At most two batches are open, the one committing and the one gathering: a writer waits on
    // its batch's parity, so a commit wakes only the writers it acknowledges, and they return
    // without taking writeMutex again.
    std::atomic<uint64_t> doneBatch{0};  // the last batch committed (or failed)
    std::atomic<uint32_t> commits[2] = {0, 0};
    std::atomic<uint64_t> failures{0};  // commits that ever failed
    bool stopping = false;
    std::thread committer;
    std::vector<Pending> queued;
    std::unordered_map<std::string, std::pair<uint64_t, std::optional<json>>> queuedRecords;
    std::unordered_map<std::string, uint64_t> queuedDevices;
    uint64_t nextBatch = 1;            // the batch that queued changes join
    std::set<uint64_t> failedBatches;  // recent batches whose commit failed

    // Closes once the statements above are finalized by their own destructors.
    ~Impl() {
        if (committer.joinable()) {
            {
                std::lock_guard lock(writeMutex);
                stopping = true;
            }
            work.notify_one();
            committer.join();
        }
        if (checkpointer.joinable()) {
            {
                std::lock_guard lock(checkpointMutex);
                checkpointStopping = true;
            }
            checkpointDue.notify_one();
            checkpointer.join();
        }
        idleReaders.clear();
        sqlite3_close_v2(db);
    }

    /// Reads with an idle read connection (opening one when none is idle); which(reader) names
    /// the statement, which selects one text column for key. Nullopt when it finds no row.
    std::optional<std::string> ReadText(Statement Reader::*which, const std::string& key) {
        std::unique_ptr<Reader> reader;
        {
            std::lock_guard lock(readersMutex);
            if (!idleReaders.empty()) {
                reader = std::move(idleReaders.back());
                idleReaders.pop_back();
            }
        }
        if (!reader) reader = OpenReader();
        Statement& s = (*reader).*which;
        Bind(s, 1, key);
        const int rc = sqlite3_step(s.stmt);
        std::optional<std::string> text;
        if (rc == SQLITE_ROW) text = ColumnText(s.stmt, 0);
        sqlite3_reset(s.stmt);
        sqlite3_clear_bindings(s.stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(reader->db));
        std::lock_guard lock(readersMutex);
        idleReaders.push_back(std::move(reader));
        return text;
    }

    std::unique_ptr<Reader> OpenReader() {
        auto reader = std::make_unique<Reader>();
        reader->db = db;
        if (path != ":memory:" && !path.empty()) {
            if (sqlite3_open_v2(path.c_str(), &reader->db,
                                SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
                sqlite3_close_v2(reader->db);
                throw std::runtime_error("sqlite: cannot open " + path + " to read it");
            }
            reader->owned = true;
            // A reader may meet the log being restarted after a checkpoint: it waits, briefly.
            sqlite3_busy_timeout(reader->db, 5000);
            // The page cache is the operating system's; each connection keeps only a little.
            sqlite3_exec(reader->db, "PRAGMA cache_size=-512", nullptr, nullptr, nullptr);
        }
        Prepare(reader->secret, "SELECT secret_hash FROM devices WHERE id = ?1", reader->db);
        Prepare(reader->record, "SELECT doc FROM records WHERE id = ?1", reader->db);
        return reader;
    }

    void Exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::string text = error ? error : "unknown error";
            sqlite3_free(error);
            throw std::runtime_error(std::string("sqlite: ") + text + " in " + sql);
        }
    }
    void Prepare(Statement& s, const char* sql, sqlite3* on = nullptr) {
        if (!on) on = db;
        if (sqlite3_prepare_v2(on, sql, -1, &s.stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(on));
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
                          SQLITE_STATIC);  // the text outlives the statement's step
    }
    /// Binds a record's text (unless left out), row, rank and the rule it ranks by beside its id.
    static void BindRecord(Statement& s, const std::string& id, const std::string* doc,
                           const Entry& entry) {
        Bind(s, 1, id);
        if (doc) Bind(s, 2, *doc);
        Bind(s, 3, entry.row);
        sqlite3_bind_int64(s.stmt, 4, entry.rank.score);
        sqlite3_bind_int64(s.stmt, 5, static_cast<int64_t>(entry.rank.updated));
        sqlite3_bind_int(s.stmt, 6, RankRule());
    }

    /// Reads the records into memory (on several connections at once) and builds the rank
    /// tree from their keys, already sorted, while the id map fills.
    void Load() {
        LoadedRecords loaded = LoadRecords(path, db);
        std::thread tree([&] { ranks.Assign(loaded.ranked); });
        records.Fill(loaded.parts);
        tree.join();
        if (loaded.damaged)  // kept on disk for a person to look at, served as absent
            LogLine("store", std::to_string(loaded.damaged) + " damaged records left out");
        if (!loaded.completed.empty()) {
            // A file from before rows were kept, or ranked under the other rule: the rows and
            // ranks worked out again are written once, and the next start reads them.
            Statement complete;
            Prepare(complete,
                    "UPDATE records SET row = ?3, score = ?4, updated = ?5, ranked_by = ?6 "
                    "WHERE id = ?1");
            Exec("BEGIN");
            for (const std::string& id : loaded.completed) {
                BindRecord(complete, id, nullptr, *records.Find(id));
                Step(complete);
            }
            Exec("COMMIT");
            LogLine("store", "leaderboard rows and ranks worked out again for " +
                                 std::to_string(loaded.completed.size()) +
                                 " records (none stored, or ranked under the other rule)");
        }
        RebuildTop();
    }

    /// Waits until the batch holding the caller's change (just queued) is committed; false
    /// when that batch failed.
    bool CommitQueued(std::unique_lock<std::mutex>& lock) {
        const uint64_t mine = nextBatch;
        lock.unlock();
        work.notify_one();
        std::atomic<uint32_t>& commit = commits[mine % 2];
        while (doneBatch.load() < mine) {
            const uint32_t seen = commit.load();
            if (doneBatch.load() >= mine) break;
            commit.wait(seen);
        }
        if (failures.load() == 0) return true;  // the usual case: no commit ever failed
        lock.lock();
        return failedBatches.count(mine) == 0;
    }

    /// The committer thread: commits batch after batch while there are changes queued.
    void CommitLoop() {
        std::unique_lock lock(writeMutex);
        for (;;) {
            work.wait(lock, [&] { return stopping || !queued.empty(); });
            if (queued.empty()) return;  // stopping, with nothing left to commit
            const uint64_t batch = nextBatch++;
            std::vector<Pending> changes;
            changes.swap(queued);
            lock.unlock();
            const bool ok = Persist(changes);
            if (ok) ApplyToMemory(changes);
            lock.lock();
            if (!ok) {
                failedBatches.insert(batch);
                if (failedBatches.size() > 64) failedBatches.erase(failedBatches.begin());
                ++failures;
            }
            std::erase_if(queuedRecords, [&](const auto& e) { return e.second.first <= batch; });
            std::erase_if(queuedDevices, [&](const auto& e) { return e.second <= batch; });
            doneBatch.store(batch);
            ++commits[batch % 2];
            commits[batch % 2].notify_all();
        }
    }

    bool Persist(const std::vector<Pending>& changes) {
        char* error = nullptr;
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, &error) != SQLITE_OK) {
            LogLine("store", std::string("cannot begin a write: ") + (error ? error : ""));
            sqlite3_free(error);
            return false;
        }
        bool ok = true;
        for (const auto& p : changes) {
            if (p.device) {
                Bind(insertDevice, 1, p.id);
                Bind(insertDevice, 2, p.secretHash);
                ok = Step(insertDevice) && ok;
            } else if (p.record) {
                BindRecord(upsertRecord, p.id, &p.doc, *p.record);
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

    void ApplyToMemory(std::vector<Pending>& changes) {
        std::unique_lock memory(memoryMutex);
        bool topChanged = false;
        for (auto& p : changes) {
            if (p.device) continue;  // read from the file, where it now is
            topChanged = Replace(p.id, std::move(p.record)) || topChanged;
        }
        if (topChanged) RebuildTop();
    }

    /// Puts record (or its absence) in place of id's; true when the top ten may have changed.
    /// The caller holds memoryMutex exclusively.
    bool Replace(const std::string& id, std::optional<Entry> record) {
        bool inTop = false;
        if (const Entry* old = records.Find(id)) {
            const RankKey key = RankKey::Of(id, old->rank);
            inTop = ranks.RankOf(key) <= 10;
            ranks.Erase(key);
        }
        if (!record) {
            records.Erase(id);
            return inTop;
        }
        const RankKey key = RankKey::Of(id, record->rank);
        ranks.Insert(key);
        records.Put(id, std::move(*record));
        return inTop || ranks.RankOf(key) <= 10;
    }

    void RebuildTop() { top = std::make_shared<const std::string>(JoinedRows(1, 10)); }

    /// The rows ranked first..last, joined by commas.
    std::string JoinedRows(int64_t first, int64_t last) const {
        std::string rows;
        rows.reserve(static_cast<size_t>(last - first + 1) * 128);
        ranks.ForEachAt(first, last, [&](const RankKey& key) {
            if (!rows.empty()) rows += ',';
            rows += records.Find(key.id)->row;
        });
        return rows;
    }
};

SqliteStore::SqliteStore(const std::string& path, SyncMode sync) : impl_(new Impl) {
    impl_->path = path;
    if (sqlite3_open_v2(path.c_str(), &impl_->db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open the store at " + path);
    // The checkpointer and the readers hold the log's locks now and then, briefly: a commit
    // waits for them rather than failing.
    sqlite3_busy_timeout(impl_->db, 5000);
    impl_->Exec("PRAGMA journal_mode=WAL");
    impl_->Exec(sync == SyncMode::Full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    impl_->Exec(
        "CREATE TABLE IF NOT EXISTS devices (id TEXT PRIMARY KEY, secret_hash TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS records (id TEXT PRIMARY KEY, doc TEXT NOT NULL);");
    // Each record's leaderboard row and rank beside it, so that a start parses no JSON. A file
    // from before gets the columns here and their values once, while loading.
    // With them, the rule the rank was worked out under (ranked_by: RankRule()).
    auto lacks = [&](const char* columns) {
        Statement probe;
        return sqlite3_prepare_v2(impl_->db,
                                  (std::string("SELECT ") + columns + " FROM records").c_str(), -1,
                                  &probe.stmt, nullptr) != SQLITE_OK;
    };
    if (lacks("row, score, updated"))
        impl_->Exec(
            "ALTER TABLE records ADD COLUMN row TEXT;"
            "ALTER TABLE records ADD COLUMN score INTEGER;"
            "ALTER TABLE records ADD COLUMN updated INTEGER;");
    if (lacks("ranked_by")) impl_->Exec("ALTER TABLE records ADD COLUMN ranked_by INTEGER;");
    impl_->Prepare(impl_->insertDevice,
                   "INSERT OR IGNORE INTO devices (id, secret_hash) VALUES (?1, ?2)");
    impl_->Prepare(impl_->upsertRecord,
                   "INSERT INTO records (id, doc, row, score, updated, ranked_by) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6) "
                   "ON CONFLICT(id) DO UPDATE SET doc = excluded.doc, row = excluded.row, "
                   "score = excluded.score, updated = excluded.updated, "
                   "ranked_by = excluded.ranked_by");
    impl_->Prepare(impl_->deleteRecord, "DELETE FROM records WHERE id = ?1");
    impl_->idleReaders.push_back(impl_->OpenReader());
    impl_->Load();
    impl_->StartCheckpointer();
    impl_->committer = std::thread([impl = impl_.get()] { impl->CommitLoop(); });
}

SqliteStore::~SqliteStore() = default;

bool SqliteStore::Register(const std::string& id, const std::string& secretHash) {
    std::unique_lock lock(impl_->writeMutex);
    if (impl_->queuedDevices.count(id) || SecretHash(id)) return false;
    impl_->queuedDevices[id] = impl_->nextBatch;
    impl_->queued.push_back({true, id, std::nullopt, {}, secretHash});
    if (!impl_->CommitQueued(lock)) throw std::runtime_error("a registration could not be stored");
    return true;
}

std::optional<std::string> SqliteStore::SecretHash(const std::string& id) {
    return impl_->ReadText(&Impl::Reader::secret, id);
}

std::optional<json> SqliteStore::Record(const std::string& id) {
    const std::optional<std::string> doc = impl_->ReadText(&Impl::Reader::record, id);
    if (!doc) return std::nullopt;
    json record = json::parse(*doc, nullptr, false);
    if (record.is_discarded() || StoredRecordProblem(record, id)) {
        LogLine("store", "the record of a device is damaged in the file; served as absent");
        return std::nullopt;
    }
    return record;
}

WriteResult SqliteStore::Update(const std::string& id, const Change& change) {
    // Changes to one record are worked out one after the other, each against the newest value
    // (queued or committed: a change leaves the queue only once it is committed); changes to
    // different records at once.
    std::unique_lock recordLock(
        impl_->recordLocks[std::hash<std::string>{}(id) % impl_->recordLocks.size()]);
    std::unique_lock lock(impl_->writeMutex);
    const auto queued = impl_->queuedRecords.find(id);
    std::optional<json> current;
    if (queued != impl_->queuedRecords.end()) {
        current = queued->second.second;
        lock.unlock();
    } else {
        lock.unlock();
        current = Record(id);
    }
    WriteResult result = change(current);
    if (result.errorStatus || (!result.record && !current)) return result;
    std::optional<Entry> entry;
    std::string doc;
    if (result.record) {
        entry = Entry::Of(id, *result.record);
        doc = result.record->dump();
    }
    lock.lock();
    impl_->queuedRecords[id] = {impl_->nextBatch, result.record};
    impl_->queued.push_back({false, id, std::move(entry), std::move(doc), {}});
    recordLock.unlock();
    if (!impl_->CommitQueued(lock)) return {std::nullopt, 503, "the store failed"};
    return result;
}

Standing SqliteStore::Leaderboard(const std::string& id) {
    std::shared_lock read(impl_->memoryMutex);
    Standing s;
    s.top = impl_->top;
    const Entry* entry = impl_->records.Find(id);
    if (!entry) return s;
    s.index = impl_->ranks.RankOf(RankKey::Of(id, entry->rank));
    if (s.index > 10) s.near = impl_->JoinedRows(s.index - 10, s.index);
    return s;
}

void SqliteStore::BulkLoad(const std::vector<std::pair<std::string, json>>& records,
                           const std::string& secretHash) {
    std::unique_lock write(impl_->writeMutex);
    std::vector<Entry> entries;
    entries.reserve(records.size());
    impl_->Exec("BEGIN");
    for (const auto& [id, doc] : records) {
        Impl::Bind(impl_->insertDevice, 1, id);
        Impl::Bind(impl_->insertDevice, 2, secretHash);
        impl_->Step(impl_->insertDevice);
        const Entry& entry = entries.emplace_back(Entry::Of(id, doc));
        const std::string text = doc.dump();
        Impl::BindRecord(impl_->upsertRecord, id, &text, entry);
        impl_->Step(impl_->upsertRecord);
    }
    impl_->Exec("COMMIT");
    std::unique_lock memory(impl_->memoryMutex);
    for (size_t i = 0; i < records.size(); ++i)
        impl_->Replace(records[i].first, std::move(entries[i]));
    impl_->RebuildTop();
}

}  // namespace server
