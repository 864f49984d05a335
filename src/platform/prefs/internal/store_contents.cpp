// Reading a store file: its pages and its table's shape checked, and every row that still
// reads, whatever is damaged around it.

#include <sqlite3.h>

#include <climits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/prefs/internal/page_reader.h"
#include "platform/prefs/internal/sqlite_util.h"
#include "platform/prefs/internal/store_file.h"

namespace platform {
namespace {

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

// Sets either value or problem, never both. The row itself is left untouched, so a caller can keep
// it even when its value is unusable.
LoadedValue Decode(const StoredRow& row) {
    LoadedValue out{row.key, std::nullopt, {}};
    sqlite3_value* value = row.value.get();
    const int type = sqlite3_value_type(value);
    const std::string kind =
        sqlite3_value_type(row.kind.get()) == SQLITE_TEXT ? TextOf(row.kind.get()) : "";
    if (kind == kKindInt) {
        if (type != SQLITE_INTEGER) {
            // The range is checked on the 64-bit value before narrowing: with a 32-bit int,
            // 2147483648 is reported instead of wrapping to a negative number.
            out.problem = std::string("int kind holds ") + TypeName(type);
        } else if (const sqlite3_int64 v = sqlite3_value_int64(value); v < INT_MIN || v > INT_MAX) {
            out.problem = "int kind holds " + std::to_string(v) + ", out of int range";
        } else {
            out.value = PreferenceStore::Value(int(v));
        }
    } else if (kind == kKindText) {
        if (type != SQLITE_TEXT) {
            // The length is tested before TextOf copies the text, so an oversized one is reported
            // without being copied.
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
        // A key that is not text, or is too long, names no preference the store could hold; the
        // row is only counted.
        if (sqlite3_column_type(raw, 0) != SQLITE_TEXT ||
            size_t(sqlite3_column_bytes(raw, 0)) > PreferenceStore::kMaxKeyBytes) {
            ++out.keylessRows;
            continue;
        }
        // Column values belong to the statement and last only until its next step, so kind and
        // value are duplicated to outlive the scan.
        StoredRow row{TextOf(sqlite3_column_value(raw, 0)),
                      SqliteValue(sqlite3_value_dup(sqlite3_column_value(raw, 1))),
                      SqliteValue(sqlite3_value_dup(sqlite3_column_value(raw, 2)))};
        // A duplicate is a null pointer only when memory ran out; an SQL NULL still comes back as
        // a value object.
        if (!row.kind || !row.value) return SQLITE_NOMEM;
        // The set is shared between scans, so a second one over the same table adds only the keys
        // the first did not reach.
        if (!seen.insert(row.key).second) continue;
        // Decode must come before the move, which empties row. Pushing to both lists keeps
        // values[i] and rows[i] about the same key, which AddRowsFromPages relies on.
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
        // table_info gives name, type, not-null flag and, in column 5, the place in the primary
        // key counted from 1, with 0 for a column outside it.
        columns.push_back(
            {text(1), text(2), sqlite3_column_int(raw, 3) != 0, sqlite3_column_int(raw, 5) == 1});
    }
    missing = columns.empty();
    std::set<std::string> names;
    for (const Column& c : columns) names.insert(c.name);
    // Looser than the shape test below: extra columns or another order still let the rows be read,
    // though the table is reported as damaged.
    readable = names.count("key") && names.count("kind") && names.count("value");
    if (missing) return {};
    // A declared type on value matters because SQLite would convert what is stored there; the type
    // of key is compared without regard to case, as SQL type names are.
    const bool ours = columns.size() == 3 && columns[0].name == "key" &&
                      sqlite3_stricmp(columns[0].type.c_str(), "TEXT") == 0 && columns[0].key &&
                      columns[1].name == "kind" && columns[1].notNull && !columns[1].key &&
                      columns[2].name == "value" && columns[2].type.empty() && !columns[2].notNull;
    std::string problem;
    if (!ours) {
        problem = "a table of another shape (";
        // Lists the columns as found, for example "a table of another shape (key, value not
        // null)".
        for (size_t i = 0; i < columns.size(); ++i)
            problem += (i ? ", " : "") + columns[i].name + (columns[i].notNull ? " not null" : "");
        problem += ")";
    }
    int code = SQLITE_OK;
    const std::optional<std::string> triggers = FirstText(
        db, "SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'prefs'",
        code);
    // FirstText returns the count as text, hence the comparison with "0". A trigger would run
    // along with the store's own writes.
    if (triggers && *triggers != "0")
        problem += std::string(problem.empty() ? "" : ", ") + "a trigger on the table";
    return Cut(problem);
}

}  // namespace

FileContents StoreFile::Read() {
    FileContents out;
    int code = SQLITE_OK;
    // quick_check reads every page, which catches a file with a sound header but damaged
    // contents; a preference file is small enough for that to be instant.
    const std::optional<std::string> check = FirstText(db_, "PRAGMA quick_check", code);
    // No result means the check itself could not run; any result but "ok" is the first fault it
    // found. Neither stops the reading: the damage is noted and rows are still collected.
    if (!check) {
        out.damage = "cannot check the file: " + ErrorText(db_);
    } else if (*check != "ok") {
        out.damage = "integrity check: " + Cut(*check);
    }
    bool readable = false, missing = false;
    const std::string shape = ShapeProblem(db_, readable, missing);
    if (!shape.empty()) out.damage += (out.damage.empty() ? "" : "; ") + shape;
    // A missing table is not damage by itself: ShapeProblem gives no reason for it, and the result
    // simply has no rows.
    if (missing || !readable) return out;

    // The table's own pages in order; where a damaged page stops that, the rows beyond it are
    // read from the other end. Neither needs the key index.
    std::set<std::string> seen;
    code = ScanRows(db_, "SELECT key, kind, value FROM prefs", out, seen);
    if (code != SQLITE_OK) {
        // An earlier finding is kept, since it already marks the file as damaged.
        if (out.damage.empty()) out.damage = "reading the rows: " + ErrorText(db_);
        // Going down from the highest rowid reaches rows behind the bad page. Its result code is
        // not needed, as the damage is already recorded, and these rows are appended in descending
        // order.
        ScanRows(db_, "SELECT key, kind, value FROM prefs ORDER BY rowid DESC", out, seen);
    }
    return out;
}

namespace {

// Binds each value under its own storage class, so that Decode later sees the type the record
// held. SQLITE_TRANSIENT makes SQLite copy the bytes, so v need not outlive the call.
void Bind(sqlite3_stmt* s, int index, const PageValue& v) {
    switch (v.type) {
        case PageValue::Type::Null:
            sqlite3_bind_null(s, index);
            break;
        case PageValue::Type::Integer:
            sqlite3_bind_int64(s, index, v.integer);
            break;
        case PageValue::Type::Real:
            sqlite3_bind_double(s, index, v.real);
            break;
        case PageValue::Type::Text:
            sqlite3_bind_text64(s, index, v.bytes.data(), v.bytes.size(), SQLITE_TRANSIENT,
                                SQLITE_UTF8);
            break;
        case PageValue::Type::Blob:
            sqlite3_bind_blob64(s, index, v.bytes.data(), v.bytes.size(), SQLITE_TRANSIENT);
            break;
    }
}

}  // namespace

// Merges rows read from raw pages into out. With newer set, a found row replaces the one out has
// for its key; otherwise it only fills in missing keys. Returns how many rows were added or
// replaced.
int AddRowsFromPages(const std::string& bytes, FileContents& out, bool newer) {
    const std::vector<PageRow> found = ReadRowsFromPages(bytes);
    if (found.empty()) return 0;
    std::map<std::string, size_t> seen;  // key -> its row in out
    for (size_t i = 0; i < out.rows.size(); ++i) seen.emplace(out.rows[i].key, i);
    // SQLite values are made by selecting what is bound, on a connection of their own.
    sqlite3* raw = nullptr;
    if (sqlite3_open(":memory:", &raw) != SQLITE_OK) {
        // A failed open can still hand back a handle, which has to be closed.
        sqlite3_close(raw);
        return 0;
    }
    Connection db(raw);
    sqlite3_stmt* select = nullptr;
    // Selecting bare parameters involves no table column, so no column type can convert them on
    // the way through.
    if (sqlite3_prepare_v2(raw, "SELECT ?1, ?2", -1, &select, nullptr) != SQLITE_OK) return 0;
    Statement statement(select);
    int added = 0;
    for (const PageRow& found_row : found) {
        if (found_row.key.size() > PreferenceStore::kMaxKeyBytes) {
            ++out.keylessRows;
            continue;
        }
        const auto known = seen.find(found_row.key);
        // out already has this key and its row takes precedence.
        if (known != seen.end() && !newer) continue;
        Bind(select, 1, found_row.kind);
        Bind(select, 2, found_row.value);
        if (sqlite3_step(select) == SQLITE_ROW) {
            StoredRow row{found_row.key,
                          SqliteValue(sqlite3_value_dup(sqlite3_column_value(select, 0))),
                          SqliteValue(sqlite3_value_dup(sqlite3_column_value(select, 1)))};
            if (row.kind && row.value) {
                if (known != seen.end()) {
                    // Replaced in place, so the two lists stay aligned and the indexes in seen
                    // stay right.
                    out.values[known->second] = Decode(row);
                    out.rows[known->second] = std::move(row);
                } else {
                    // The size before the push is the index the new row is about to get.
                    seen.emplace(row.key, out.rows.size());
                    out.values.push_back(Decode(row));
                    out.rows.push_back(std::move(row));
                }
                ++added;
            }
        }
        // A statement that has been stepped must be reset before it can be bound again. This comes
        // after the duplicates are made, because a reset ends the life of the column values.
        sqlite3_reset(select);
        sqlite3_clear_bindings(select);
    }
    return added;
}

}  // namespace platform
