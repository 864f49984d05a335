#pragma once

// What the preference store's tests share: quiet logs, a fresh store file, and ways to reach
// the file behind the store's back (raw bytes, raw SQL, a second store reading it afresh).

#include <sqlite3.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "platform/prefs/preference_store.h"
#include "support/temp_dir.h"

namespace platform {

/// The whole content of a file, or an empty string when it cannot be read.
inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string RandomBytes(size_t count, uint32_t seed) {
    std::mt19937 engine(seed);
    std::string bytes(count, '\0');
    for (char& b : bytes) b = char(engine() & 0xff);
    return bytes;
}

/// Runs sql on the file at path with a connection of its own; empty, or SQLite's message.
inline std::string RunSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    int code = sqlite3_open(path.c_str(), &db);
    char* error = nullptr;
    if (code == SQLITE_OK) code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    std::string message = code == SQLITE_OK ? "" : error ? error : sqlite3_errmsg(db);
    sqlite3_free(error);
    sqlite3_close(db);
    return message;
}

/// The first column of the first row sql gives, as text; empty when there is none.
inline std::string QueryText(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    std::string out;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        out = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return out;
}

class QuietLog : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::TakeRecent();
    }
};

class FileStoreTest : public QuietLog {
  protected:
    void SetUp() override {
        QuietLog::SetUp();
        ASSERT_TRUE(folder_.Made());
        path_ = folder_.File("prefs.db");
    }
    /// What the file holds now, as a store opening it would read it.
    std::vector<std::pair<std::string, PreferenceStore::Value>> OnDisk() const {
        return PreferenceStore(path_).All();
    }
    TempDir folder_;
    std::string path_;
};

}  // namespace platform
