#include "platform/prefs/internal/store_file.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "platform/log/log.h"
#include "platform/prefs/internal/change_set.h"
#include "platform/prefs/internal/side_files.h"
#include "platform/prefs/internal/sqlite_util.h"

namespace platform {
namespace {

// Opening waits this long for a lock another process holds only for an instant (a checkpoint,
// recovering a log). The writer thread waits as long for the write lock before it lets go and
// tries again a little later, so that it can still be told to stop.
constexpr int kBusyMs = 250;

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

void StoreFile::KeepLogOnClose() {
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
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

bool CreateStoreFile(const std::string& path) {
    const std::string making = path + ".creating";
    std::string error;
    if (!WriteFreshStore(making, {}, error)) return false;
    // A log or index left beside a file that is gone belongs to no store: SQLite would replay
    // that log into the new one.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) ::unlink((path + suffix).c_str());
    if (::rename(making.c_str(), path.c_str()) != 0) {
        ::unlink(making.c_str());
        return false;
    }
    SyncFolderOf(path);
    return true;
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
