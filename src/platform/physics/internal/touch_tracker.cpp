/*
 * Holds touching pairs as 64-bit keys in a sorted vector and compares each step with the one
 * before. During a step, known pairs are flagged in seen_ and new ones gathered in added_;
 * FinishStep then builds the next previous_ from both. Entry i of seen_ belongs to entry i of
 * previous_, so whatever resizes or reorders one must do the same to the other.
 */
#include "platform/physics/internal/touch_tracker.h"

#include <algorithm>

namespace platform {

TouchTracker::TouchTracker() {
    // A board full of cubes touches a few hundred pairs; room for them from the start.
    for (auto* v : {&previous_, &added_, &merged_}) v->reserve(1024);
    seen_.reserve(1024);
}

std::ptrdiff_t TouchTracker::Previous(uint64_t key) const {
    const auto at = std::lower_bound(previous_.begin(), previous_.end(), key);
    return at != previous_.end() && *at == key ? at - previous_.begin() : -1;
}

TouchTracker::Touch TouchTracker::Mark(BodyId first, BodyId second) {
    const uint64_t key = Key(first, second);
    if (const std::ptrdiff_t i = Previous(key); i >= 0) {
        if (seen_[size_t(i)]) return Touch::AlreadySeen;
        seen_[size_t(i)] = 1;
        return Touch::Continuing;
    }
    // Few pairs start touching in one step: a look through them is quicker than keeping order.
    if (std::find(added_.begin(), added_.end(), key) != added_.end()) return Touch::AlreadySeen;
    added_.push_back(key);
    return Touch::New;
}

void TouchTracker::Keep(BodyId first, BodyId second) {
    // A pair unknown from the previous step is ignored here, so it still counts as new when next
    // marked.
    if (const std::ptrdiff_t i = Previous(Key(first, second)); i >= 0) seen_[size_t(i)] = 1;
}

void TouchTracker::FinishStep() {
    std::sort(added_.begin(), added_.end());
    merged_.clear();
    auto next = added_.begin();
    // Merges two sorted runs and drops unseen pairs, which is how a touch ends. With previous_ {3,
    // 7, 9}, 7 unseen, and added_ {5, 12}, the result is {3, 5, 9, 12}.
    for (size_t i = 0; i < previous_.size(); ++i) {
        if (!seen_[i]) continue;
        for (; next != added_.end() && *next < previous_[i]; ++next) merged_.push_back(*next);
        merged_.push_back(previous_[i]);
    }
    merged_.insert(merged_.end(), next, added_.end());
    previous_.swap(merged_);
    seen_.assign(previous_.size(), 0);
    added_.clear();
}

void TouchTracker::Forget(BodyId id) {
    size_t kept = 0;
    // Compacting in place keeps the order that the binary search in Previous depends on.
    for (size_t i = 0; i < previous_.size(); ++i) {
        if (Names(previous_[i], id)) continue;
        previous_[kept] = previous_[i];
        seen_[kept] = seen_[i];
        ++kept;
    }
    previous_.resize(kept);
    seen_.resize(kept);
    std::erase_if(added_, [id](uint64_t key) { return Names(key, id); });
}

uint64_t TouchTracker::Key(BodyId first, BodyId second) {
    // (1, 2) and (2, 1) give different keys, so callers must name a pair in the same order every
    // time.
    return (uint64_t{first} << 32) | second;
}

bool TouchTracker::Names(uint64_t key, BodyId id) {
    return static_cast<BodyId>(key >> 32) == id || static_cast<BodyId>(key) == id;
}

}  // namespace platform
