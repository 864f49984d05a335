#include "platform/prefs/preference_store.h"

#include <sqlite3.h>

#include "platform/prefs/internal/sqlite_memory.h"

#include <climits>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>

#include "platform/log/log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kKindInt = "int";
constexpr const char* kKindText = "text";
constexpr const char* kDamagedSuffix = ".damaged";
constexpr const char* kMemoryPath = ":memory:";
// A second copy of the game may hold a brief lock while it writes; wait for it rather than
// failing the call.
constexpr int kBusyTimeoutMs = 2000;

// The value column has no declared type, so SQLite keeps each value exactly as it was bound
// (a TEXT column would quietly turn ints into text). The kind column records which of the two
// the key last held, so a mismatch between the two is recognisable as damage.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, "
    "value)";

struct ConnectionCloser {
    // close_v2 also copes with statements that are still open, though we finalize them first.
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Resets a statement when a call is done with it, so no read transaction stays open (it would
// hold back WAL checkpoints) and no key stays bound.
class StatementUse {
  public:
    explicit StatementUse(const Statement& statement) : statement_(statement.get()) {}
    ~StatementUse() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    sqlite3_stmt* get() const { return statement_; }

  private:
    sqlite3_stmt* statement_;
};

struct Statements {
    Statement find;
    Statement has;
    Statement put;
    Statement erase;
    Statement eraseAll;
    Statement all;
};

std::string Quoted(const std::string& key) {
    return "'" + key + "'";
}

std::string ErrorText(sqlite3* db) {
    return db ? sqlite3_errmsg(db) : "out of memory";
}

// Static binding: the text outlives the statement's use, which clears its bindings when it
// ends (StatementUse), so SQLite need not copy it.
int BindText(sqlite3_stmt* statement, int index, const std::string& text) {
    return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC,
                               SQLITE_UTF8);
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
    // column_text must come before column_bytes so the byte count is of the UTF-8 form.
    const unsigned char* text = sqlite3_column_text(statement, column);
    const int bytes = sqlite3_column_bytes(statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text), size_t(bytes)) : std::string();
}

const char* TypeName(int type) {
    switch (type) {
        case SQLITE_INTEGER:
            return "an integer";
        case SQLITE_FLOAT:
            return "a real number";
        case SQLITE_TEXT:
            return "a text";
        case SQLITE_BLOB:
            return "a blob";
        default:
            return "no value";
    }
}

// A stored row after checking its value against its kind: either the value, or why it cannot
// be trusted.
struct Decoded {
    std::optional<PreferenceStore::Value> value;
    std::string problem;
};

Decoded DecodeInt(sqlite3_stmt* statement, int valueColumn) {
    const int type = sqlite3_column_type(statement, valueColumn);
    if (type != SQLITE_INTEGER)
        return {std::nullopt, std::string("int kind holds ") + TypeName(type)};
    const sqlite3_int64 value = sqlite3_column_int64(statement, valueColumn);
    if (value < INT_MIN || value > INT_MAX) {
        return {std::nullopt, "int kind holds " + std::to_string(value) + ", out of int range"};
    }
    return {PreferenceStore::Value(int(value)), {}};
}

Decoded DecodeText(sqlite3_stmt* statement, int valueColumn) {
    const int type = sqlite3_column_type(statement, valueColumn);
    if (type != SQLITE_TEXT)
        return {std::nullopt, std::string("text kind holds ") + TypeName(type)};
    return {PreferenceStore::Value(ColumnText(statement, valueColumn)), {}};
}

Decoded Decode(sqlite3_stmt* statement, int kindColumn, int valueColumn) {
    const std::string kind = sqlite3_column_type(statement, kindColumn) == SQLITE_TEXT
                                 ? ColumnText(statement, kindColumn)
                                 : std::string();
    if (kind == kKindInt) return DecodeInt(statement, valueColumn);
    if (kind == kKindText) return DecodeText(statement, valueColumn);
    return {std::nullopt, "unknown kind '" + kind + "'"};
}

// How an attempt to open a store failed. Damage means the file itself is unusable; anything
// else (busy, out of space, read-only) may pass, so the file must be left where it is.
struct OpenResult {
    bool ok = false;
    bool damaged = false;
    std::string reason;
};

bool IsTransient(int code) {
    switch (code) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_INTERRUPT:
            return true;
        default:
            return false;
    }
}

OpenResult Failed(sqlite3* db, int code, const std::string& step) {
    return {false, !IsTransient(code), step + ": " + ErrorText(db)};
}

// Runs one setup statement and returns the text of its first result column, if any.
std::optional<std::string> RunSetup(sqlite3* db, const char* sql, int& code) {
    sqlite3_stmt* raw = nullptr;
    code = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Statement statement(raw);
    if (code != SQLITE_OK) return std::nullopt;
    code = sqlite3_step(raw);
    if (code == SQLITE_ROW) {
        code = SQLITE_OK;
        return ColumnText(raw, 0);
    }
    if (code == SQLITE_DONE) code = SQLITE_OK;
    return code == SQLITE_OK ? std::optional<std::string>("") : std::nullopt;
}

// WAL keeps every commit atomic: a transaction counts only once its commit frame, with its
// checksum, is in the log, so a process killed mid-write leaves the previous value readable.
// synchronous=FULL adds an fsync per commit so a committed value also survives power loss;
// preferences are written rarely enough that the cost does not matter.
OpenResult Configure(sqlite3* db, const std::string& path) {
    int code = SQLITE_OK;
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    const std::optional<std::string> mode = RunSetup(db, "PRAGMA journal_mode=WAL", code);
    if (!mode) return Failed(db, code, "setting the journal mode");
    if (*mode != "wal" && *mode != "memory") {
        Log::Warning("Preferences at " + path + " use journal mode '" + *mode +
                     "' (no WAL on this file system)");
    }
    if (!RunSetup(db, "PRAGMA synchronous=FULL", code)) return Failed(db, code, "setting sync");
    // quick_check reads every page, which catches a file with a sound header but damaged
    // contents; a preference file is small enough for that to be instant.
    const std::optional<std::string> check = RunSetup(db, "PRAGMA quick_check", code);
    if (!check) return Failed(db, code, "checking the file");
    if (*check != "ok") return {false, true, "integrity check: " + *check};
    if (!RunSetup(db, kCreateTable, code)) return Failed(db, code, "creating the table");
    if (sqlite3_db_readonly(db, "main") == 1) {
        Log::Warning("Preferences at " + path + " are read-only: changes will not be saved");
    }
    return {true, false, {}};
}

OpenResult Prepare(sqlite3* db, Statements& out) {
    const std::pair<Statement*, const char*> sql[] = {
        {&out.find, "SELECT kind, value FROM prefs WHERE key = ?1"},
        {&out.has, "SELECT 1 FROM prefs WHERE key = ?1"},
        {&out.put, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)"},
        {&out.erase, "DELETE FROM prefs WHERE key = ?1"},
        {&out.eraseAll, "DELETE FROM prefs"},
        {&out.all, "SELECT key, kind, value FROM prefs ORDER BY key"},
    };
    for (const auto& [statement, text] : sql) {
        sqlite3_stmt* raw = nullptr;
        const int code = sqlite3_prepare_v3(db, text, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        statement->reset(raw);
        // Our statements are fixed, so a failure here means an existing table of another shape.
        if (code != SQLITE_OK) return Failed(db, code, "preparing statements");
    }
    return {true, false, {}};
}

void RemoveQuietly(const std::string& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

// Moves a damaged store and its side files out of the way. The side files go with it: a stale
// write-ahead log left next to a fresh store would be replayed into it.
bool MoveAside(const std::string& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return false;
    const std::string aside = path + kDamagedSuffix;
    const char* sideSuffixes[] = {"-wal", "-shm", "-journal"};
    for (const char* suffix : sideSuffixes) RemoveQuietly(aside + suffix);
    fs::rename(path, aside, error);
    if (error) {
        Log::Error("Cannot move damaged preferences " + path + " aside: " + error.message());
        return false;
    }
    for (const char* suffix : sideSuffixes) {
        const std::string side = path + suffix;
        if (!fs::exists(side, error)) continue;
        fs::rename(side, aside + suffix, error);
        if (error) fs::remove(side, error);
        if (error) {
            Log::Error("Cannot remove stale " + side + ": " + error.message());
            return false;
        }
    }
    return true;
}

}  // namespace

struct PreferenceStore::Impl {
    // The connection is declared first so that it is closed after the statements.
    Connection db;
    Statements statements;
    std::mutex mutex;

    bool Ready() const { return db != nullptr && statements.all != nullptr; }

    void Close() {
        statements = {};
        db.reset();
    }

    OpenResult Open(const std::string& path) {
        Close();
        sqlite3* raw = nullptr;
        const int code = sqlite3_open_v2(path.c_str(), &raw,
                                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        db.reset(raw);  // a handle comes back even on failure and must be closed
        // Generous per-connection scratch memory: the small buffers of a write (the game
        // stores its score at every merge) come from it instead of the heap.
        if (code == SQLITE_OK)
            sqlite3_db_config(raw, SQLITE_DBCONFIG_LOOKASIDE, nullptr, 1024, 256);
        OpenResult result =
            code == SQLITE_OK ? Configure(raw, path) : Failed(raw, code, "opening the file");
        if (result.ok) result = Prepare(raw, statements);
        if (!result.ok) Close();
        return result;
    }

    // Finds key's row. found is false for a missing key or a failed read; a found row whose
    // value cannot be trusted has no value and a logged reason.
    struct Lookup {
        bool found = false;
        std::optional<Value> value;
    };

    Lookup Find(const std::string& key, const char* whenDamaged) {
        if (!Ready()) return {};
        StatementUse use(statements.find);
        BindText(use.get(), 1, key);
        const int code = sqlite3_step(use.get());
        if (code == SQLITE_DONE) return {};
        if (code != SQLITE_ROW) {
            Log::Error("Cannot read preference " + Quoted(key) + ": " + ErrorText(db.get()));
            return {};
        }
        Decoded decoded = Decode(use.get(), 0, 1);
        if (!decoded.value) {
            Log::Warning("Preference " + Quoted(key) + " is damaged (" + decoded.problem +
                         "): " + whenDamaged);
        }
        return {true, std::move(decoded.value)};
    }

    // Runs a statement that changes the store; each is committed on its own. The message is
    // only put together when something fails, so that a write allocates nothing of ours.
    template <class Bind, class Describe>
    void Change(const Statement& statement, const Bind& bind, const Describe& what) {
        if (!Ready()) return;
        StatementUse use(statement);
        int code = bind(use.get());
        if (code == SQLITE_OK) code = sqlite3_step(use.get());
        if (code != SQLITE_DONE) Log::Error("Cannot " + what() + ": " + ErrorText(db.get()));
    }

    template <class BindValue>
    void Put(const std::string& key, const char* kind, const BindValue& bindValue) {
        Change(
            statements.put,
            [&](sqlite3_stmt* s) {
                int code = BindText(s, 1, key);
                if (code == SQLITE_OK) code = sqlite3_bind_text(s, 2, kind, -1, SQLITE_STATIC);
                if (code == SQLITE_OK) code = bindValue(s);
                return code;
            },
            [&] { return "store preference " + Quoted(key); });
    }
};

PreferenceStore::PreferenceStore(const std::string& path) : impl_(std::make_unique<Impl>()) {
    UsePooledSqliteMemory();
    OpenResult result = impl_->Open(path);
    if (result.ok) return;
    if (result.damaged && MoveAside(path)) {
        Log::Error("Preferences at " + path + " are damaged (" + result.reason +
                   "): moved aside to " + path + kDamagedSuffix + ", starting a fresh store");
        result = impl_->Open(path);
        if (result.ok) return;
    }
    Log::Error("Preferences cannot be kept at " + path + " (" + result.reason +
               "): they are kept in memory for this session only");
    result = impl_->Open(kMemoryPath);
    if (!result.ok) {
        Log::Error("No preference store at all (" + result.reason +
                   "): every read gives its default");
    }
}

PreferenceStore::~PreferenceStore() = default;

bool PreferenceStore::HasKey(const std::string& key) const {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->Ready()) return false;
    StatementUse use(impl_->statements.has);
    BindText(use.get(), 1, key);
    const int code = sqlite3_step(use.get());
    if (code != SQLITE_ROW && code != SQLITE_DONE) {
        Log::Error("Cannot look up preference " + Quoted(key) + ": " + ErrorText(impl_->db.get()));
    }
    return code == SQLITE_ROW;
}

int PreferenceStore::GetInt(const std::string& key, int defaultValue) const {
    std::lock_guard lock(impl_->mutex);
    const Impl::Lookup found = impl_->Find(key, "default used");
    if (!found.value) return defaultValue;
    if (const int* value = std::get_if<int>(&*found.value)) return *value;
    Log::Warning("Preference " + Quoted(key) + " holds a text, read as int: default used");
    return defaultValue;
}

std::string PreferenceStore::GetString(const std::string& key,
                                       const std::string& defaultValue) const {
    std::lock_guard lock(impl_->mutex);
    const Impl::Lookup found = impl_->Find(key, "default used");
    if (!found.value) return defaultValue;
    if (const std::string* value = std::get_if<std::string>(&*found.value)) return *value;
    Log::Warning("Preference " + Quoted(key) + " holds an int, read as text: default used");
    return defaultValue;
}

void PreferenceStore::SetInt(const std::string& key, int value) {
    std::lock_guard lock(impl_->mutex);
    impl_->Put(key, kKindInt, [&](sqlite3_stmt* s) { return sqlite3_bind_int64(s, 3, value); });
}

void PreferenceStore::SetString(const std::string& key, const std::string& value) {
    std::lock_guard lock(impl_->mutex);
    impl_->Put(key, kKindText, [&](sqlite3_stmt* s) { return BindText(s, 3, value); });
}

void PreferenceStore::DeleteKey(const std::string& key) {
    std::lock_guard lock(impl_->mutex);
    impl_->Change(
        impl_->statements.erase, [&](sqlite3_stmt* s) { return BindText(s, 1, key); },
        [&] { return "delete preference " + Quoted(key); });
}

void PreferenceStore::DeleteAll() {
    std::lock_guard lock(impl_->mutex);
    impl_->Change(
        impl_->statements.eraseAll, [](sqlite3_stmt*) { return SQLITE_OK; },
        [] { return std::string("delete all preferences"); });
}

std::vector<std::pair<std::string, PreferenceStore::Value>> PreferenceStore::All() const {
    std::lock_guard lock(impl_->mutex);
    std::vector<std::pair<std::string, Value>> out;
    if (!impl_->Ready()) return out;
    StatementUse use(impl_->statements.all);
    int code;
    while ((code = sqlite3_step(use.get())) == SQLITE_ROW) {
        const std::string key = ColumnText(use.get(), 0);
        Decoded decoded = Decode(use.get(), 1, 2);
        if (decoded.value) {
            out.emplace_back(key, std::move(*decoded.value));
        } else {
            Log::Warning("Preference " + Quoted(key) + " is damaged (" + decoded.problem +
                         "): left out");
        }
    }
    if (code != SQLITE_DONE) {
        Log::Error("Cannot list preferences: " + ErrorText(impl_->db.get()));
    }
    return out;
}

}  // namespace platform
