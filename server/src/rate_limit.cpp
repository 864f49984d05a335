#include "rate_limit.h"

#include <algorithm>
#include <cmath>

namespace server {

int RateLimiter::SecondsToWait(const std::string& address) {
    if (rate_ <= 0) return 0;
    const auto now = Clock::now();
    std::lock_guard lock(mutex_);
    if (buckets_.size() > 100000 && now >= nextPrune_) {
        // Forget addresses whose bucket has refilled: they lose nothing by it. At most once a
        // second, or a crowd of addresses all still refilling would rescan the table per call.
        std::erase_if(buckets_, [&](const auto& entry) {
            const double age = std::chrono::duration<double>(now - entry.second.last).count();
            return entry.second.tokens + age * rate_ >= burst_;
        });
        nextPrune_ = now + std::chrono::seconds(1);
    }
    auto [it, added] = buckets_.try_emplace(address, Bucket{burst_, now});
    Bucket& b = it->second;
    const double age = std::chrono::duration<double>(now - b.last).count();
    b.tokens = std::min(burst_, b.tokens + age * rate_);
    b.last = now;
    if (b.tokens < 1)  // (a day at most, whatever the rate)
        return static_cast<int>(std::clamp(std::ceil((1 - b.tokens) / rate_), 1.0, 86400.0));
    b.tokens -= 1;
    return 0;
}

}  // namespace server
