/*
 * Moves changes from the callers' threads to one thread that writes them to the file in batches.
 * Hand merges them into queued_; Run swaps that set with inFlight_ and writes it with the mutex
 * released, so callers can go on queueing meanwhile. The counters handed_ and settled_ show how
 * far the thread has got: a hand-over is settled once it is written or given up. A write worth
 * trying again puts its changes back and pauses; a failed one ends saving.
 */
#include "platform/prefs/internal/store_writer.h"

#include <algorithm>

#include "platform/log/log.h"

namespace platform {
namespace {

using std::chrono::milliseconds;

// The pause doubles between these two: 50, 100, 200, 400, 800, 1600, then 2000 ms for as long as
// the trouble lasts.
constexpr milliseconds kFirstRetry{50};
constexpr milliseconds kLastRetry{2000};
constexpr milliseconds kRetryWhileStopping{20};
// How long the end of a session waits for a lock or for space before it gives up.
constexpr std::chrono::seconds kShutdownWait{3};

}  // namespace

StoreWriter::StoreWriter(std::unique_ptr<StoreFile> file, std::string path)
    : file_(std::move(file)), path_(std::move(path)), thread_([this] { Run(); }) {}

StoreWriter::~StoreWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        syncQueued_ = true;  // leaving is a save point
        deadline_ = std::chrono::steady_clock::now() + kShutdownWait;
    }
    wake_.notify_all();
    thread_.join();
}

void StoreWriter::Hand(const ChangeSet& changes, bool sync) {
    {
        std::lock_guard lock(mutex_);
        ++handed_;
        if (failed_) {
            // Dropped changes count as settled, so that WaitUntilWritten does not sit out its
            // timeout for them.
            settled_ = handed_;
            return;
        }
        queued_.Apply(changes);
        syncQueued_ = syncQueued_ || sync;
    }
    wake_.notify_one();
}

bool StoreWriter::WaitUntilWritten(milliseconds timeout) {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = handed_;
    return written_.wait_for(lock, timeout, [&] { return settled_ >= target; });
}

void StoreWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !queued_.Empty() || syncQueued_; });
        // Nothing is queued here only when stopping, so what is left at the end is still written
        // before the thread leaves.
        if (failed_ || (queued_.Empty() && !syncQueued_)) break;
        std::swap(queued_, inFlight_);
        const bool sync = syncQueued_;
        syncQueued_ = false;
        // Read under the same lock as the swap: with handed_ at 5 here and a sixth hand-over
        // during the write, settled_ becomes 5 and a caller waiting for 6 waits on.
        const std::uint64_t upTo = handed_;

        lock.unlock();
        std::string error;
        const WriteResult result = file_->Write(inFlight_, sync, error);
        lock.lock();

        if (result == WriteResult::Retry) {
            Retry(lock, sync, error);
            continue;
        }
        if (result == WriteResult::Failed) {
            Log::Error("Preferences at " + path_ + " cannot be saved (" + error +
                       "): changes made from now on are kept in memory only");
            failed_ = true;
            settled_ = handed_;
        } else {
            if (troubled_) Log::Info("Preferences at " + path_ + " are saved again");
            troubled_ = false;
            backoff_ = milliseconds(0);
            settled_ = upTo;
        }
        inFlight_.Clear();
        written_.notify_all();
    }
    settled_ = handed_;
    written_.notify_all();
}

// The changes go back in front of those handed over since; the next try comes after a pause
// that grows while the trouble lasts.
void StoreWriter::Retry(std::unique_lock<std::mutex>& lock, bool sync, const std::string& error) {
    if (!troubled_) {
        Log::Warning("Preferences at " + path_ + " cannot be saved yet (" + error +
                     "): the changes are kept and tried again");
        troubled_ = true;
    }
    // The newer set is applied onto the older one, so that a key changed in both keeps its newer
    // value.
    inFlight_.Apply(queued_);
    std::swap(inFlight_, queued_);
    inFlight_.Clear();
    syncQueued_ = syncQueued_ || sync;
    if (stopping_ && std::chrono::steady_clock::now() >= deadline_) {
        GiveUp(error);
        return;
    }
    backoff_ = std::clamp(backoff_ * 2, kFirstRetry, kLastRetry);
    const bool wasStopping = stopping_;
    // Only a change of stopping_ cuts the pause short, not a new hand-over.
    wake_.wait_for(lock, wasStopping ? kRetryWhileStopping : backoff_,
                   [&] { return stopping_ != wasStopping; });
}

void StoreWriter::GiveUp(const std::string& error) {
    Log::Error("Preferences at " + path_ + ": " + std::to_string(queued_.Size()) +
               " changed keys could not be saved (" + error + ")");
    failed_ = true;
    queued_.Clear();
    syncQueued_ = false;
}

}  // namespace platform
