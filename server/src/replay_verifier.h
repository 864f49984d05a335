#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "store.h"

namespace server {

/// How replays are verified: which game builds can play them again, and the limits each
/// verifier process runs under.
struct VerifierOptions {
    /// Build ("1.0") → the game program of that build, run as PROGRAM --headless --verify FILE.
    /// A build left out is no longer verified; its uploads are refused.
    std::map<std::string, std::string> builds;
    std::string dir;  ///< the queue, the verified replays and the last outcome of each player
    int workers = 2;  ///< verifier processes at once
    int cpuSeconds = 60;
    long memoryMb = 1024;  ///< address space; 0 leaves it unlimited (sanitizer builds)
    int wallSeconds = 120;
    std::size_t maxReplayBytes = 4u << 20;
};

/// The builds file: {"1.0": "/usr/lib/cube-toss/1.0/cube-toss", ...}; empty with `error` set
/// when it does not read.
std::map<std::string, std::string> LoadVerifierBuilds(const std::string& path, std::string& error);

/// Verifies uploaded replays and writes what they prove into the players' records.
///
/// An upload is kept as a file in dir/queue (so the queue survives a restart: what was queued
/// or being verified when the service stopped is verified when it starts again) and taken up
/// by one of `workers` threads, each of which runs one verifier process at a time under
/// setrlimit CPU and address-space limits and a wall-clock limit, never on a request's thread.
/// A replay proves its score when the verifier plays it whole and self-consistent, to the
/// uploader's own game (its player is the uploader, dealt by a fresh seed), started from the
/// start layout. The proved score becomes the record's verified score (the best so far); the
/// replay is kept in dir/verified for others to watch.
class ReplayVerifier {
  public:
    ReplayVerifier(VerifierOptions options, Store& store);
    ~ReplayVerifier();
    ReplayVerifier(const ReplayVerifier&) = delete;
    ReplayVerifier& operator=(const ReplayVerifier&) = delete;

    struct Submitted {
        int status = 202;  ///< 202 queued; 413 too large; 400 not a replay; 422 build not verified
        std::string text;
        std::string build;
    };
    /// Queues `bytes` as `id`'s replay; a newer upload replaces a queued one.
    Submitted Submit(const std::string& id, const std::string& bytes);
    /// The replay that proved `id`'s verified score, if any.
    std::optional<std::string> VerifiedReplay(const std::string& id) const;
    /// {"state": "none" | "queued" | "verified" | "rejected", "score", "problem", "build"}.
    nlohmann::json Status(const std::string& id) const;
    std::vector<std::string> Builds() const;
    /// Blocks until the queue is empty and no verifier runs (for tests and the benchmark).
    void WaitIdle();

  private:
    struct Outcome {
        bool proved = false;
        int64_t score = 0;
        std::string problem;
        nlohmann::json answer;
    };
    std::string Key(const std::string& id) const;
    std::string Path(const std::string& folder, const std::string& key, const char* ext) const;
    void Work();
    void Verify(const std::string& key);
    Outcome RunVerifier(const std::string& program, const std::string& replayPath,
                        const std::string& id);

    VerifierOptions options_;
    Store& store_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> queue_;
    std::set<std::string> queued_;
    int busy_ = 0;
    bool stopping_ = false;
    std::set<int> children_;  ///< verifier processes running, killed when the service stops
    std::vector<std::thread> workers_;
};

}  // namespace server
