/*
 * Limits writes with one token bucket per address, all under one mutex. No timer runs: each call
 * first credits the time since the address was last seen, then spends a token if a whole one is
 * there.
 */
#include "rate_limit.h"

#include <algorithm>

namespace server {

bool RateLimiter::Allow(const std::string& address) {
    if (rate_ <= 0) return true;
    const auto now = Clock::now();
    std::lock_guard lock(mutex_);
    if (buckets_.size() > 100000) {
        // Forget addresses whose bucket has refilled: they lose nothing by it.
        std::erase_if(buckets_, [&](const auto& entry) {
            const double age = std::chrono::duration<double>(now - entry.second.last).count();
            return entry.second.tokens + age * rate_ >= burst_;
        });
    }
    // A new address starts with a full bucket.
    auto [it, added] = buckets_.try_emplace(address, Bucket{burst_, now});
    Bucket& b = it->second;
    const double age = std::chrono::duration<double>(now - b.last).count();
    b.tokens = std::min(burst_, b.tokens + age * rate_);
    b.last = now;
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

}  // namespace server
