#pragma once

// Internal to the preference store: the SQLite file behind it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/prefs/preference_store.h"

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace platform {

class ChangeSet;

struct SqliteValueFree {
    void operator()(sqlite3_value* value) const;
};
using SqliteValue = std::unique_ptr<sqlite3_value, SqliteValueFree>;

/// A row exactly as the file holds it, whatever its kind and value: a salvage copies it as it
/// is, so that even a value that no longer makes sense is not thrown away.
struct StoredRow {
    std::string key;
    SqliteValue kind, value;
};

/// A row as the store uses it: its value, or why the value cannot be trusted.
struct LoadedValue {
    std::string key;
    std::optional<PreferenceStore::Value> value;
    std::string problem;
};

/// Everything that could be read from a store file.
struct FileContents {
    std::vector<StoredRow> rows;
    std::vector<LoadedValue> values;  ///< one per row, in the same order
    /// Why the file cannot be kept as it is (damaged pages, a table of another shape); empty
    /// when it is sound.
    std::string damage;
    int keylessRows = 0;  ///< rows left out: their key is not a text of a sane length
};

enum class WriteResult {
    Written,
    Retry,   ///< may pass: another process holds the lock, the disk is full
    Failed,  ///< will not pass this session: a read-only or damaged file
};

/// One SQLite connection to the store file. Not thread-safe: one thread uses it at a time.
class StoreFile {
  public:
    struct Opened {
        std::unique_ptr<StoreFile> file;  ///< null when the file cannot even be read
        bool damaged = false;             ///< the file is there but is not a store
        std::string reason;
    };
    /// Opens path (creating it if missing) for reading and writing if it can, else for reading
    /// only. Waits on no other process's lock.
    static Opened Open(const std::string& path);

    ~StoreFile();
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    /// Empty when the file can be written; else why not.
    const std::string& ReadOnlyReason() const { return readOnlyReason_; }

    /// Checks the file's pages and its table's shape and reads every row that still reads.
    FileContents Read();

    /// Closing leaves the write-ahead log as it is instead of folding it into the file: a
    /// damaged log is kept aside whole.
    void KeepLogOnClose();

    /// Writes the changes in one transaction. With `sync` the commit, and every one before it,
    /// is on the disk when this returns. `error` tells why when it is not Written.
    WriteResult Write(const ChangeSet& changes, bool sync, std::string& error);

  private:
    StoreFile(sqlite3* db, std::string readOnlyReason);
    WriteResult Apply(const ChangeSet& changes, std::string& error);
    bool PrepareWrites();
    void DropWrites();

    sqlite3* db_;
    std::string readOnlyReason_;
    sqlite3_stmt* put_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    sqlite3_stmt* eraseAll_ = nullptr;
};

/// Adds the rows that the pages of a store file (its bytes) still hold, read without SQLite
/// (for a file it refuses, or one whose damage stopped its reading): rows whose keys `out`
/// does not hold yet, and with `newer` (pages the log's later commits left) in place of the
/// rows it holds. Returns how many rows it added or replaced.
int AddRowsFromPages(const std::string& bytes, FileContents& out, bool newer = false);

/// Makes an empty store at path, whole or not at all: written under another name and renamed
/// into place, so that a kill never leaves an empty file (an empty file is then damage).
/// False when it cannot (path is left as it was).
bool CreateStoreFile(const std::string& path);

/// Writes rows into a fresh store that takes path's place; the file at path, with its side
/// files, is kept as a numbered damaged copy. Returns that copy's name, or empty on failure
/// (`error` says why; path is then left as it was).
std::string SalvageInto(const std::string& path, const std::vector<StoredRow>& rows,
                        std::string& error);

}  // namespace platform
