#pragma once

// Internal to the preference store.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/prefs/internal/change_set.h"
#include "platform/prefs/internal/store_file.h"

namespace platform {

/// Writes the store's changes to its file on a thread of its own, so that no caller waits on
/// the disk or on another process's lock. Each hand-over lands whole in one transaction; what
/// is handed over while the thread is busy is written together next. A lock held by another
/// process or a full disk delays the writes, which are kept and tried again; a file that
/// cannot be written at all ends them, once logged.
class StoreWriter {
  public:
    StoreWriter(std::unique_ptr<StoreFile> file, std::string path);
    /// Writes what is left, synced. Waits at most a few seconds for a lock or for space; what
    /// still cannot be written is logged.
    ~StoreWriter();
    StoreWriter(const StoreWriter&) = delete;
    StoreWriter& operator=(const StoreWriter&) = delete;

    /// Queues changes (may be empty); with `sync`, the commit that writes them, and every one
    /// before it, goes to the disk at once rather than at the next checkpoint.
    void Hand(const ChangeSet& changes, bool sync);
    /// Waits until everything handed over before the call is written or given up; false when
    /// `timeout` passes first.
    bool WaitUntilWritten(std::chrono::milliseconds timeout);

  private:
    void Run();
    void Retry(std::unique_lock<std::mutex>& lock, bool sync, const std::string& error);
    void GiveUp(const std::string& error);

    std::unique_ptr<StoreFile> file_;
    const std::string path_;

    std::mutex mutex_;
    std::condition_variable wake_, written_;
    ChangeSet queued_;    ///< handed over, not yet taken by the thread
    ChangeSet inFlight_;  ///< being written (by the thread only, outside the lock)
    bool syncQueued_ = false;
    bool stopping_ = false;
    bool failed_ = false;    ///< the file cannot be written: hand-overs are dropped
    bool troubled_ = false;  ///< the last write had to be tried again (logged once)
    std::uint64_t handed_ = 0, settled_ = 0;
    std::chrono::milliseconds backoff_{0};
    std::chrono::steady_clock::time_point deadline_;
    std::thread thread_;  ///< last: starts once everything above is ready
};

}  // namespace platform
