#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

/// A token bucket per client address: `perSecond` writes a second on average, bursts of up
/// to `burst`. A rate of 0 lets everything through (load benchmarks).
class RateLimiter {
  public:
    RateLimiter(double perSecond, double burst) : rate_(perSecond), burst_(burst) {}
    /// 0 when the address may go on (its request takes a token), else the whole seconds until
    /// its bucket holds a token again (at least 1), which a refusal tells the client.
    int SecondsToWait(const std::string& address);

  private:
    using Clock = std::chrono::steady_clock;
    struct Bucket {
        double tokens;
        Clock::time_point last;
    };
    double rate_, burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    Clock::time_point nextPrune_{};  // the earliest time the table is swept again
};

}  // namespace server
