#include "sqlite_store.h"

#include <mutex>
#include <shared_mutex>
#include <stdexcept>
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

}  // namespace

struct SqliteStore::Impl {
    sqlite3* db = nullptr;
    Statement insertDevice, upsertRecord, deleteRecord;
    std::mutex writeMutex;          // one writer at a time: SQLite and the memory copy agree
    std::shared_mutex memoryMutex;  // readers of the memory copy
    std::unordered_map<std::string, std::string> secrets;
    std::unordered_map<std::string, json> records;
    RankIndex ranks;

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

    void Load() {
        Statement devices, rows;
        Prepare(devices, "SELECT id, secret_hash FROM devices");
        while (sqlite3_step(devices.stmt) == SQLITE_ROW)
            secrets[Text(devices.stmt, 0)] = Text(devices.stmt, 1);
        Prepare(rows, "SELECT id, doc FROM records");
        size_t damaged = 0;
        while (sqlite3_step(rows.stmt) == SQLITE_ROW) {
            std::string id = Text(rows.stmt, 0);
            json doc = json::parse(Text(rows.stmt, 1), nullptr, false);
            if (doc.is_discarded() || RecordProblem(doc, id)) {
                ++damaged;  // kept on disk for a person to look at, served as absent
                continue;
            }
            ranks.Insert(RankKey::Of(id, RankFieldsOf(doc)));
            records.emplace(std::move(id), std::move(doc));
        }
        if (damaged) LogLine("store", std::to_string(damaged) + " damaged records left out");
    }
    static std::string Text(sqlite3_stmt* s, int col) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, col))) : "";
    }

    std::vector<Standing::Row> Rows(int64_t first, int64_t last) const {
        std::vector<Standing::Row> rows;
        for (auto& id : ranks.IdsAt(first, last)) rows.emplace_back(id, records.at(id));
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
    std::lock_guard write(impl_->writeMutex);
    {
        std::shared_lock read(impl_->memoryMutex);
        if (impl_->secrets.count(id)) return false;
    }
    Impl::Bind(impl_->insertDevice, 1, id);
    Impl::Bind(impl_->insertDevice, 2, secretHash);
    if (!impl_->Step(impl_->insertDevice) || sqlite3_changes(impl_->db) != 1) return false;
    std::unique_lock memory(impl_->memoryMutex);
    impl_->secrets.emplace(id, secretHash);
    return true;
}

std::optional<std::string> SqliteStore::SecretHash(const std::string& id) {
    std::shared_lock read(impl_->memoryMutex);
    const auto it = impl_->secrets.find(id);
    if (it == impl_->secrets.end()) return std::nullopt;
    return it->second;
}

std::optional<json> SqliteStore::Record(const std::string& id) {
    std::shared_lock read(impl_->memoryMutex);
    const auto it = impl_->records.find(id);
    if (it == impl_->records.end()) return std::nullopt;
    return it->second;
}

WriteResult SqliteStore::Update(const std::string& id, const Change& change) {
    std::lock_guard write(impl_->writeMutex);
    const std::optional<json> current = Record(id);
    WriteResult result = change(current);
    if (result.errorStatus) return result;
    if (result.record) {
        Impl::Bind(impl_->upsertRecord, 1, id);
        Impl::Bind(impl_->upsertRecord, 2, result.record->dump());
        if (!impl_->Step(impl_->upsertRecord)) return {std::nullopt, 503, "the store failed"};
    } else if (current) {
        Impl::Bind(impl_->deleteRecord, 1, id);
        if (!impl_->Step(impl_->deleteRecord)) return {std::nullopt, 503, "the store failed"};
    }
    std::unique_lock memory(impl_->memoryMutex);
    if (current) impl_->ranks.Erase(RankKey::Of(id, RankFieldsOf(*current)));
    if (result.record) {
        impl_->ranks.Insert(RankKey::Of(id, RankFieldsOf(*result.record)));
        impl_->records[id] = *result.record;
    } else {
        impl_->records.erase(id);
    }
    return result;
}

Standing SqliteStore::Leaderboard(const std::string& id) {
    std::shared_lock read(impl_->memoryMutex);
    Standing s;
    s.top = impl_->Rows(1, 10);
    const auto it = impl_->records.find(id);
    if (it == impl_->records.end()) return s;
    s.index = impl_->ranks.RankOf(RankKey::Of(id, RankFieldsOf(it->second)));
    if (s.index > 10) s.near = impl_->Rows(s.index - 10, s.index);
    return s;
}

void SqliteStore::BulkLoad(const std::vector<std::pair<std::string, json>>& records,
                           const std::string& secretHash) {
    std::lock_guard write(impl_->writeMutex);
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
        if (auto old = impl_->records.find(id); old != impl_->records.end())
            impl_->ranks.Erase(RankKey::Of(id, RankFieldsOf(old->second)));
        impl_->ranks.Insert(RankKey::Of(id, RankFieldsOf(doc)));
        impl_->records[id] = doc;
    }
}

}  // namespace server
