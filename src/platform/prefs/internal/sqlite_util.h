#pragma once

// Internal to the preference store: what its SQLite code shares.

#include <sqlite3.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace platform {

inline constexpr const char* kKindInt = "int";
inline constexpr const char* kKindText = "text";

// The value column has no declared type, so SQLite keeps each value exactly as it was bound
// (a TEXT column would quietly turn ints into text). The kind column records which of the two
// the key last held, so a mismatch between the two is recognisable as damage.
inline constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, "
    "value)";

struct ConnectionCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

inline std::string ErrorText(sqlite3* db) {
    return db ? sqlite3_errmsg(db) : "out of memory";
}

/// A reason taken from the file (an integrity report, a kind), cut to a log line's length.
inline std::string Cut(std::string text) {
    constexpr std::size_t kLongest = 200;
    if (text.size() > kLongest) text = text.substr(0, kLongest) + "...";
    return text;
}

inline int Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

/// The first column of the first row of a statement; nullopt when it fails (`code` says how).
inline std::optional<std::string> FirstText(sqlite3* db, const char* sql, int& code) {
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

inline std::string TextOf(sqlite3_value* value) {
    // value_text must come before value_bytes so the byte count is of the UTF-8 form.
    const unsigned char* text = sqlite3_value_text(value);
    const int bytes = sqlite3_value_bytes(value);
    return text ? std::string(reinterpret_cast<const char*>(text), std::size_t(bytes))
                : std::string();
}

}  // namespace platform
