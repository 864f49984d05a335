/*
 * Holds the waiting writes twice: in a deque that answers reads, and in a SQLite table that
 * outlives the process. The constructor fills the deque from the table in seq order; after that,
 * Push, ReplaceBelow, PopFront and Clear change both. The seq number ties a deque element to its
 * row and carries the sending order across a restart, so new writes take rising numbers and one
 * put in front takes a lower one.
 */
#include "platform/net/write_queue.h"

#include <cstdio>
#include <filesystem>

#include <sqlite3.h>

#include "platform/log/log.h"

namespace platform::net {

// Owns the connection. SQLite can hand back a handle even when opening fails, so the destructor
// also closes those; closing a null handle does nothing.
struct WriteQueue::Db {
    sqlite3* db = nullptr;
    ~Db() { sqlite3_close_v2(db); }

    bool Exec(const char* sql) {
        return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    // Runs one statement whose ?1 is seq; w is null when the statement has no other parameters.
    // SQLITE_STATIC makes SQLite use the strings of w without copying them, so they must stay
    // unchanged until the statement is finalized, which happens before this returns.
    bool Run(const char* sql, int64_t seq, const QueuedWrite* w) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) return false;
        sqlite3_bind_int64(s, 1, seq);
        if (w) {
            sqlite3_bind_text(s, 2, w->method.data(), int(w->method.size()), SQLITE_STATIC);
            sqlite3_bind_text(s, 3, w->path.data(), int(w->path.size()), SQLITE_STATIC);
            sqlite3_bind_text(s, 4, w->body.data(), int(w->body.size()), SQLITE_STATIC);
        }
        const bool ok = sqlite3_step(s) == SQLITE_DONE;
        sqlite3_finalize(s);
        if (!ok) Log::Warning(std::string("Write queue: ") + sqlite3_errmsg(db));
        return ok;
    }
};

WriteQueue::WriteQueue(const std::string& file) {
    // Gives null if any step fails. SQLite reads the file lazily, so one that is not a database
    // may open without error and fail only at the statements that follow.
    auto open = [](const std::string& path) {
        auto db = std::make_unique<Db>();
        if (sqlite3_open_v2(path.c_str(), &db->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK)
            return std::unique_ptr<Db>();
        // WAL without a sync per write: a crash of the game keeps every write; a power cut may
        // lose the last ones, which the next write of the same field makes good.
        if (!db->Exec("PRAGMA journal_mode=WAL") || !db->Exec("PRAGMA synchronous=NORMAL") ||
            !db->Exec("CREATE TABLE IF NOT EXISTS writes (seq INTEGER PRIMARY KEY, method TEXT "
                      "NOT NULL, path TEXT NOT NULL, body TEXT NOT NULL)"))
            return std::unique_ptr<Db>();
        return db;
    };
    const std::string path = file.empty() ? ":memory:" : file;
    db_ = open(path);
    std::error_code ignored;
    if (!db_ && !file.empty() && std::filesystem::exists(file, ignored)) {
        Log::Warning("The write queue file is damaged; moved aside and started empty");
        std::rename(file.c_str(), (file + ".damaged").c_str());
        // These side files belong to the database just moved away; a new one under the same name
        // must not find them.
        std::remove((file + "-wal").c_str());
        std::remove((file + "-shm").c_str());
        db_ = open(path);
    }
    if (!db_) {
        Log::Error("The write queue cannot be stored in " + file + "; writes wait in memory only");
        db_ = open(":memory:");
    }
    // Stays null when there is nothing to prepare, and finalizing null is harmless.
    sqlite3_stmt* s = nullptr;
    if (db_ &&
        sqlite3_prepare_v2(db_->db, "SELECT seq, method, path, body FROM writes ORDER BY seq", -1,
                           &s, nullptr) == SQLITE_OK) {
        while (sqlite3_step(s) == SQLITE_ROW) {
            QueuedWrite w;
            w.seq = sqlite3_column_int64(s, 0);
            auto text = [&](int col) {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
                // The byte count is asked for after the text, as SQLite advises, and keeps any
                // zero bytes inside the value.
                return p ? std::string(p, size_t(sqlite3_column_bytes(s, col))) : std::string();
            };
            w.method = text(1);
            w.path = text(2);
            w.body = text(3);
            if (w.method != "PUT" && w.method != "PATCH" && w.method != "DELETE") continue;
            nextSeq_ = w.seq + 1;
            writes_.push_back(std::move(w));
        }
    }
    sqlite3_finalize(s);
}

WriteQueue::~WriteQueue() = default;

void WriteQueue::Push(const std::string& method, const std::string& path, const std::string& body,
                      bool frontInFlight) {
    if (method == "PUT") {
        // Starts at 1 when the front is being sent. Only PUTs are removed: with PUT a, PATCH a,
        // PUT b waiting, a new PUT a leaves PATCH a, PUT b, PUT a. After a removal the next
        // element slides into place i, so i does not advance.
        for (size_t i = frontInFlight ? 1 : 0; i < writes_.size();) {
            if (writes_[i].method == "PUT" && writes_[i].path == path) {
                Erase(writes_[i].seq);
                writes_.erase(writes_.begin() + long(i));
            } else {
                ++i;
            }
        }
    }
    // A loop, because the constructor loads however many rows the file holds. From 500 writes one
    // is dropped, and the new one makes 500 again.
    while (writes_.size() >= kMaxWrites) {
        const size_t oldest = frontInFlight ? 1 : 0;
        Log::Warning("Write queue full; the oldest waiting write to " + writes_[oldest].path +
                     " is dropped");
        Erase(writes_[oldest].seq);
        writes_.erase(writes_.begin() + long(oldest));
    }
    QueuedWrite w{nextSeq_++, method, path, body};
    // The row is written before the move below, which would take the strings out of w.
    db_->Run("INSERT INTO writes (seq, method, path, body) VALUES (?1, ?2, ?3, ?4)", w.seq, &w);
    writes_.push_back(std::move(w));
}

void WriteQueue::ReplaceBelow(const std::string& path, const std::string& body) {
    std::erase_if(writes_, [&](const QueuedWrite& w) {
        // The added slash keeps "UsersV2/12" from counting as below "UsersV2/1".
        const bool below = w.path == path || w.path.rfind(path + "/", 0) == 0;
        if (below) Erase(w.seq);
        return below;
    });
    // One less than the front's number sorts first when the table is read again. If 3 is replaced
    // and 4 remains, the new PUT takes 3, free because its row was deleted above. The number may
    // reach zero or below, which the key column accepts.
    QueuedWrite w{writes_.empty() ? nextSeq_++ : writes_.front().seq - 1, "PUT", path, body};
    db_->Run("INSERT INTO writes (seq, method, path, body) VALUES (?1, ?2, ?3, ?4)", w.seq, &w);
    writes_.push_front(std::move(w));
}

void WriteQueue::Clear() {
    db_->Exec("DELETE FROM writes");
    writes_.clear();
}

void WriteQueue::PopFront() {
    if (writes_.empty()) return;
    // The row goes too, or the write would be loaded and sent again after a restart.
    Erase(writes_.front().seq);
    writes_.pop_front();
}

void WriteQueue::Erase(int64_t seq) {
    db_->Run("DELETE FROM writes WHERE seq = ?1", seq, nullptr);
}

}  // namespace platform::net
