#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace platform::net {

/// One database write waiting to be sent.
struct QueuedWrite {
    int64_t seq = 0;
    std::string method;  ///< PUT, PATCH or DELETE
    std::string path;    ///< "UsersV2/<id>/score", keys not yet encoded
    std::string body;    ///< JSON text
};

/// The database writes not yet accepted by the service, in the order they were made, kept in a
/// small SQLite file in the data directory so that they survive a restart of the game.
/// A PUT replaces an earlier unsent PUT of the same path (the later value would overwrite it
/// anyway); past kMaxWrites the oldest waiting write is dropped, with a log line.
class WriteQueue {
  public:
    static constexpr size_t kMaxWrites = 500;

    /// file empty: in memory only. A damaged file is logged and replaced.
    explicit WriteQueue(const std::string& file);
    ~WriteQueue();
    WriteQueue(const WriteQueue&) = delete;
    WriteQueue& operator=(const WriteQueue&) = delete;

    /// frontInFlight: the first write is being sent and must stay where it is.
    void Push(const std::string& method, const std::string& path, const std::string& body,
              bool frontInFlight);
    /// Replaces every waiting write to path and below with one PUT of the whole node, to be
    /// sent first; nothing may be in flight.
    void ReplaceBelow(const std::string& path, const std::string& body);
    /// Drops every waiting write (they were for an identity the device no longer has).
    void Clear();
    const QueuedWrite* Front() const { return writes_.empty() ? nullptr : &writes_.front(); }
    void PopFront();
    size_t Size() const { return writes_.size(); }

  private:
    void Erase(int64_t seq);

    struct Db;
    std::unique_ptr<Db> db_;
    std::deque<QueuedWrite> writes_;
    int64_t nextSeq_ = 1;
};

}  // namespace platform::net
