#include "platform/physics/internal/touch_tracker.h"

#include <algorithm>

namespace platform {

TouchTracker::Touch TouchTracker::Mark(BodyId first, BodyId second) {
    const uint64_t key = Key(first, second);
    const auto at = std::lower_bound(current_.begin(), current_.end(), key);
    if (at != current_.end() && *at == key) return Touch::AlreadySeen;
    current_.insert(at, key);
    return std::binary_search(previous_.begin(), previous_.end(), key) ? Touch::Continuing
                                                                       : Touch::New;
}

void TouchTracker::FinishStep() {
    previous_.swap(current_);
    current_.clear();
}

void TouchTracker::Forget(BodyId id) {
    std::erase_if(previous_, [id](uint64_t key) { return Names(key, id); });
    std::erase_if(current_, [id](uint64_t key) { return Names(key, id); });
}

uint64_t TouchTracker::Key(BodyId first, BodyId second) {
    return (uint64_t{first} << 32) | second;
}

bool TouchTracker::Names(uint64_t key, BodyId id) {
    return static_cast<BodyId>(key >> 32) == id || static_cast<BodyId>(key) == id;
}

}  // namespace platform
