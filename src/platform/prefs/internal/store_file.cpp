#include "platform/prefs/internal/store_file.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <set>
#include <string_view>

#include "platform/log/log.h"
#include "platform/prefs/internal/change_set.h"
#include "platform/prefs/internal/side_files.h"

namespace platform {
namespace {

constexpr const char* kKindInt = "int";
constexpr const char* kKindText = "text";
// Opening waits this long for a lock another process holds only for an instant (a checkpoint,
// recovering a log). The writer thread waits as long for the write lock before it lets go and
// tries again a little later, so that it can still be told to stop.
constexpr int kBusyMs = 250;
// Reasons taken from the file (an integrity report) are cut to this length in log lines.
constexpr size_t kMaxReasonLength = 200;

// The value column has no declared type, so SQLite keeps each value exactly as it was bound
// (a TEXT column would quietly turn ints into text). The kind column records which of the two
// the key last held, so a mismatch between the two is recognisable as damage.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, "
    "value)";

struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, Closer>;

struct Finalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalizer>;

std::string ErrorText(sqlite3* db) {
    return db ? sqlite3_errmsg(db) : "out of memory";
}

std::string Cut(std::string text) {
    if (text.size() > kMaxReasonLength) text = text.substr(0, kMaxReasonLength) + "...";
    return text;
}

// Codes that say the file is there but is not a store, as opposed to one that could not be
// reached (busy, read-only, out of space).
bool IsDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

WriteResult Classify(int code) {
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_NOMEM:
        case SQLITE_INTERRUPT:
            return WriteResult::Retry;
        default:
            return WriteResult::Failed;
    }
}

int Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// The first column of the first row of a statement; nullopt when it fails (`code` says how).
std::optional<std::string> FirstText(sqlite3* db, const char* sql, int& code) {
    sqlite3_stmt* raw = nullptr;
    code = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Statement statement(raw);
    if (code != SQLITE_OK) return std::nullopt;
    code = sqlite3_step(raw);
    if (code == SQLITE_ROW) {
        code = SQLITE_OK;
        const unsigned char* text = sqlite3_column_text(raw, 0);
        return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
    }
    if (code != SQLITE_DONE) return std::nullopt;
    code = SQLITE_OK;
    return std::string();
}

// "file:" URI for path with immutable=1: the file is read without locks or side files, as if
// nothing could change it.
std::string ImmutableUri(const std::string& path) {
    std::string uri = "file:";
    for (char c : path) {
        if (c == '?' || c == '#' || c == '%') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

struct Attempt {
    Connection db;
    int code = SQLITE_OK;
    std::string reason;
};

Attempt Connect(const std::string& name, int flags) {
    sqlite3* raw = nullptr;
    const int code = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    Attempt a{Connection(raw), code, {}};  // a handle comes back even on failure
    if (code != SQLITE_OK) {
        a.reason = ErrorText(raw);
        a.db.reset();
    } else {
        sqlite3_busy_timeout(raw, kBusyMs);
    }
    return a;
}

// Whether the connection can read the file at all; reading the schema opens the log too.
bool CanRead(Attempt& a) {
    int code = SQLITE_OK;
    if (FirstText(a.db.get(), "SELECT count(*) FROM sqlite_master", code)) return true;
    a.code = code;
    a.reason = ErrorText(a.db.get());
    a.db.reset();
    return false;
}

// Write-ahead log with synchronous=NORMAL: a commit is whole or absent after any crash (the
// log's checksums end it at the last whole commit), and is one write to the log, no fsync;
// only a power cut can lose the latest commits. Save points ask for a synced commit. Then a
// write lock taken and let go at once, without waiting for anyone: the file can be written.
bool SetUpForWriting(Attempt& a, const std::string& path) {
    sqlite3* db = a.db.get();
    // Generous per-connection scratch memory: the small buffers of a write come from it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_LOOKASIDE, nullptr, 1024, 256);
    int code = SQLITE_OK;
    const std::optional<std::string> mode = FirstText(db, "PRAGMA journal_mode=WAL", code);
    if (mode && *mode != "wal") {
        Log::Warning("Preferences at " + path + " use journal mode '" + *mode +
                     "' (no write-ahead log on this file system)");
    }
    if (mode) code = Exec(db, "PRAGMA synchronous=NORMAL");
    if (code == SQLITE_OK && sqlite3_db_readonly(db, "main") == 1) code = SQLITE_READONLY;
    if (code == SQLITE_OK) {
        sqlite3_busy_timeout(db, 0);
        code = Exec(db, "BEGIN IMMEDIATE");
        if (code == SQLITE_OK) Exec(db, "ROLLBACK");
        if ((code & 0xff) == SQLITE_BUSY) code = SQLITE_OK;  // another process is writing
        sqlite3_busy_timeout(db, kBusyMs);
    }
    if (code == SQLITE_OK) return true;
    a.code = code;
    a.reason = code == SQLITE_READONLY ? std::string("the file is read-only") : ErrorText(db);
    a.db.reset();
    return false;
}

bool NonEmptyFile(const std::string& path) {
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0 && s.st_size > 0;
}

// --- reading ---------------------------------------------------------------------------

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

std::string TextOf(sqlite3_value* value) {
    // value_text must come before value_bytes so the byte count is of the UTF-8 form.
    const unsigned char* text = sqlite3_value_text(value);
    const int bytes = sqlite3_value_bytes(value);
    return text ? std::string(reinterpret_cast<const char*>(text), size_t(bytes)) : std::string();
}

LoadedValue Decode(const StoredRow& row) {
    LoadedValue out{row.key, std::nullopt, {}};
    sqlite3_value* value = row.value.get();
    const int type = sqlite3_value_type(value);
    const std::string kind =
        sqlite3_value_type(row.kind.get()) == SQLITE_TEXT ? TextOf(row.kind.get()) : "";
    if (kind == kKindInt) {
        if (type != SQLITE_INTEGER) {
            out.problem = std::string("int kind holds ") + TypeName(type);
        } else if (const sqlite3_int64 v = sqlite3_value_int64(value); v < INT_MIN || v > INT_MAX) {
            out.problem = "int kind holds " + std::to_string(v) + ", out of int range";
        } else {
            out.value = PreferenceStore::Value(int(v));
        }
    } else if (kind == kKindText) {
        if (type != SQLITE_TEXT) {
            out.problem = std::string("text kind holds ") + TypeName(type);
        } else if (const int bytes = sqlite3_value_bytes(value);
                   size_t(bytes) > PreferenceStore::kMaxValueBytes) {
            out.problem = "a text of " + std::to_string(bytes) + " bytes, over the limit of " +
                          std::to_string(PreferenceStore::kMaxValueBytes);
        } else {
            out.value = PreferenceStore::Value(TextOf(value));
        }
    } else {
        out.problem = "unknown kind '" + Cut(kind) + "'";
    }
    return out;
}

// Reads rows with `sql` until the end or an error, skipping keys already seen; the code it
// stopped with.
int ScanRows(sqlite3* db, const char* sql, FileContents& out, std::set<std::string>& seen) {
    sqlite3_stmt* raw = nullptr;
    int code = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Statement statement(raw);
    if (code != SQLITE_OK) return code;
    while ((code = sqlite3_step(raw)) == SQLITE_ROW) {
        if (sqlite3_column_type(raw, 0) != SQLITE_TEXT ||
            size_t(sqlite3_column_bytes(raw, 0)) > PreferenceStore::kMaxKeyBytes) {
            ++out.keylessRows;
            continue;
        }
        StoredRow row{TextOf(sqlite3_column_value(raw, 0)),
                      SqliteValue(sqlite3_value_dup(sqlite3_column_value(raw, 1))),
                      SqliteValue(sqlite3_value_dup(sqlite3_column_value(raw, 2)))};
        if (!row.kind || !row.value) return SQLITE_NOMEM;
        if (!seen.insert(row.key).second) continue;
        out.values.push_back(Decode(row));
        out.rows.push_back(std::move(row));
    }
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

struct Column {
    std::string name, type;
    bool notNull, key;
};

// Why the prefs table is not of the shape the store writes; empty when it is, or when there
// is no table yet. `readable`: the three columns the store reads are there.
std::string ShapeProblem(sqlite3* db, bool& readable, bool& missing) {
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA table_info(prefs)", -1, &raw, nullptr);
    Statement statement(raw);
    std::vector<Column> columns;
    while (raw && sqlite3_step(raw) == SQLITE_ROW) {
        auto text = [raw](int i) {
            const unsigned char* t = sqlite3_column_text(raw, i);
            return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
        };
        columns.push_back(
            {text(1), text(2), sqlite3_column_int(raw, 3) != 0, sqlite3_column_int(raw, 5) == 1});
    }
    missing = columns.empty();
    std::set<std::string> names;
    for (const Column& c : columns) names.insert(c.name);
    readable = names.count("key") && names.count("kind") && names.count("value");
    if (missing) return {};
    const bool ours = columns.size() == 3 && columns[0].name == "key" &&
                      sqlite3_stricmp(columns[0].type.c_str(), "TEXT") == 0 && columns[0].key &&
                      columns[1].name == "kind" && columns[1].notNull && !columns[1].key &&
                      columns[2].name == "value" && columns[2].type.empty() && !columns[2].notNull;
    std::string problem;
    if (!ours) {
        problem = "a table of another shape (";
        for (size_t i = 0; i < columns.size(); ++i)
            problem += (i ? ", " : "") + columns[i].name + (columns[i].notNull ? " not null" : "");
        problem += ")";
    }
    int code = SQLITE_OK;
    const std::optional<std::string> triggers = FirstText(
        db, "SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'prefs'",
        code);
    if (triggers && *triggers != "0")
        problem += std::string(problem.empty() ? "" : ", ") + "a trigger on the table";
    return Cut(problem);
}

// --- writing ---------------------------------------------------------------------------

int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC,
                               SQLITE_UTF8);
}

int Run(sqlite3_stmt* statement) {
    const int code = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

Statement PrepareStatement(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    return Statement(raw);
}

// Writes a fresh store at path holding rows, committed and closed, its log folded in.
bool WriteFreshStore(const std::string& path, const std::vector<StoredRow>& rows,
                     std::string& error) {
    ::unlink(path.c_str());
    for (const char* suffix : {"-wal", "-shm", "-journal"}) ::unlink((path + suffix).c_str());
    Attempt a = Connect(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3* db = a.db.get();
    int code = a.code;
    if (code == SQLITE_OK) code = Exec(db, "PRAGMA journal_mode=WAL");
    if (code == SQLITE_OK) code = Exec(db, "PRAGMA synchronous=FULL");
    if (code == SQLITE_OK) code = Exec(db, "BEGIN");
    if (code == SQLITE_OK) code = Exec(db, kCreateTable);
    Statement insert;
    if (code == SQLITE_OK) {
        insert = PrepareStatement(db, "INSERT OR REPLACE INTO prefs VALUES (?1, ?2, ?3)");
        if (!insert) code = sqlite3_errcode(db);
    }
    for (size_t i = 0; code == SQLITE_OK && i < rows.size(); ++i) {
        sqlite3_stmt* s = insert.get();
        BindText(s, 1, rows[i].key);
        sqlite3_bind_value(s, 2, rows[i].kind.get());
        sqlite3_bind_value(s, 3, rows[i].value.get());
        code = Run(s);
        // A row that breaks the table's rules (a kind of NULL from a table of another shape)
        // cannot be kept; the damaged copy still has it.
        if ((code & 0xff) == SQLITE_CONSTRAINT) code = SQLITE_OK;
    }
    if (code == SQLITE_OK) code = Exec(db, "COMMIT");
    if (code != SQLITE_OK) error = a.db ? ErrorText(db) : a.reason;
    insert.reset();
    a.db.reset();  // the last connection folds the log into the file and removes it
    if (code == SQLITE_OK && NonEmptyFile(path + "-wal")) {
        error = "its log could not be folded into it";
        code = SQLITE_IOERR;
    }
    if (code != SQLITE_OK) ::unlink(path.c_str());
    return code == SQLITE_OK;
}

}  // namespace

void SqliteValueFree::operator()(sqlite3_value* value) const {
    sqlite3_value_free(value);
}

StoreFile::Opened StoreFile::Open(const std::string& path) {
    Attempt rw = Connect(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (rw.db && SetUpForWriting(rw, path))
        return {std::unique_ptr<StoreFile>(new StoreFile(rw.db.release(), {})), false, {}};
    if (IsDamage(rw.code)) return {nullptr, true, rw.reason};
    const std::string whyNotWritable = rw.reason;

    Attempt ro = Connect(path, SQLITE_OPEN_READONLY);
    if (ro.db && CanRead(ro))
        return {
            std::unique_ptr<StoreFile>(new StoreFile(ro.db.release(), whyNotWritable)), false, {}};
    if (IsDamage(ro.code)) return {nullptr, true, ro.reason};

    // A read-only folder with no log or index beside the file: SQLite cannot create them, but
    // the file itself can still be read as it stands.
    Attempt frozen = Connect(ImmutableUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    if (frozen.db && CanRead(frozen)) {
        std::string reason = whyNotWritable;
        if (NonEmptyFile(path + "-wal"))
            reason += "; its latest changes, in " + path + "-wal, cannot be read";
        return {std::unique_ptr<StoreFile>(new StoreFile(frozen.db.release(), reason)), false, {}};
    }
    if (IsDamage(frozen.code)) return {nullptr, true, frozen.reason};
    return {nullptr, false, whyNotWritable};
}

StoreFile::StoreFile(sqlite3* db, std::string readOnlyReason)
    : db_(db), readOnlyReason_(std::move(readOnlyReason)) {}

StoreFile::~StoreFile() {
    DropWrites();
    sqlite3_close_v2(db_);
}

FileContents StoreFile::Read() {
    FileContents out;
    int code = SQLITE_OK;
    // quick_check reads every page, which catches a file with a sound header but damaged
    // contents; a preference file is small enough for that to be instant.
    const std::optional<std::string> check = FirstText(db_, "PRAGMA quick_check", code);
    if (!check) {
        out.damage = "cannot check the file: " + ErrorText(db_);
    } else if (*check != "ok") {
        out.damage = "integrity check: " + Cut(*check);
    }
    bool readable = false, missing = false;
    const std::string shape = ShapeProblem(db_, readable, missing);
    if (!shape.empty()) out.damage += (out.damage.empty() ? "" : "; ") + shape;
    if (missing || !readable) return out;

    // The table's own pages in order; where a damaged page stops that, the rows beyond it are
    // read from the other end. Neither needs the key index.
    std::set<std::string> seen;
    code = ScanRows(db_, "SELECT key, kind, value FROM prefs", out, seen);
    if (code != SQLITE_OK) {
        if (out.damage.empty()) out.damage = "reading the rows: " + ErrorText(db_);
        ScanRows(db_, "SELECT key, kind, value FROM prefs ORDER BY rowid DESC", out, seen);
    }
    return out;
}

bool StoreFile::PrepareWrites() {
    if (put_) return true;
    if (Exec(db_, kCreateTable) != SQLITE_OK) return false;
    put_ =
        PrepareStatement(db_, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)")
            .release();
    erase_ = PrepareStatement(db_, "DELETE FROM prefs WHERE key = ?1").release();
    eraseAll_ = PrepareStatement(db_, "DELETE FROM prefs").release();
    if (put_ && erase_ && eraseAll_) return true;
    DropWrites();
    return false;
}

void StoreFile::DropWrites() {
    for (sqlite3_stmt** s : {&put_, &erase_, &eraseAll_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
}

WriteResult StoreFile::Apply(const ChangeSet& changes, std::string& error) {
    const bool created = !put_;
    int code = Exec(db_, "BEGIN IMMEDIATE");
    if (code == SQLITE_OK && !PrepareWrites()) code = sqlite3_errcode(db_);
    for (const Change* c = changes.begin(); code == SQLITE_OK && c != changes.end(); ++c) {
        switch (c->op) {
            case Change::Op::PutInt:
                BindText(put_, 1, c->key);
                sqlite3_bind_text(put_, 2, kKindInt, -1, SQLITE_STATIC);
                sqlite3_bind_int64(put_, 3, c->intValue);
                code = Run(put_);
                break;
            case Change::Op::PutText:
                BindText(put_, 1, c->key);
                sqlite3_bind_text(put_, 2, kKindText, -1, SQLITE_STATIC);
                BindText(put_, 3, c->text);
                code = Run(put_);
                break;
            case Change::Op::Erase:
                BindText(erase_, 1, c->key);
                code = Run(erase_);
                break;
            case Change::Op::EraseAll:
                code = Run(eraseAll_);
                break;
        }
    }
    if (code == SQLITE_OK) code = Exec(db_, "COMMIT");
    if (code == SQLITE_OK) return WriteResult::Written;
    error = ErrorText(db_);
    if (!sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK");
    // The table made in this transaction went with it.
    if (created) DropWrites();
    return Classify(code);
}

WriteResult StoreFile::Write(const ChangeSet& changes, bool sync, std::string& error) {
    if (changes.Empty()) {
        // nothing new: only the commits already in the log are to be synced
        if (sync)
            sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return WriteResult::Written;
    }
    if (!sync) return Apply(changes, error);
    // A synced commit makes the log, with every commit before it, durable; the checkpoint
    // then folds it into the file (syncing that too) so that the log stays short.
    Exec(db_, "PRAGMA synchronous=FULL");
    const WriteResult result = Apply(changes, error);
    Exec(db_, "PRAGMA synchronous=NORMAL");
    if (result == WriteResult::Written)
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return result;
}

std::string SalvageInto(const std::string& path, const std::vector<StoredRow>& rows,
                        std::string& error) {
    // Written under a temporary name and only then named as the salvaged store, so that a
    // store under that name is always whole (FinishInterruptedSalvage relies on it).
    const std::string writing = path + ".salvaging";
    if (!WriteFreshStore(writing, rows, error)) return {};
    if (::rename(writing.c_str(), SalvagedStorePath(path).c_str()) != 0) {
        error = "cannot name the salvaged store";
        ::unlink(writing.c_str());
        return {};
    }
    const std::string aside = MoveAside(path, error);
    if (aside.empty()) {
        ::unlink(SalvagedStorePath(path).c_str());
        return {};
    }
    if (::rename(SalvagedStorePath(path).c_str(), path.c_str()) != 0) {
        error = "cannot put the salvaged store in place";
        return {};
    }
    SyncFolderOf(path);
    return aside;
}

}  // namespace platform
