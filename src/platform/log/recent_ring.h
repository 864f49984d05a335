#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace platform {

/// The last `capacity` items written, for a reader that takes them now and then. Once full, a
/// write replaces the oldest item in its slot: every write costs the same however long nobody
/// reads, and a slot's storage (a line's characters) is reused.
template <class T>
class RecentRing {
  public:
    explicit RecentRing(size_t capacity) : capacity_(std::max<size_t>(1, capacity)) {}

    template <class U>
    void Push(U&& item) {
        if (items_.size() < capacity_) {
            items_.emplace_back(std::forward<U>(item));
            return;
        }
        items_[oldest_] = std::forward<U>(item);
        oldest_ = (oldest_ + 1) % capacity_;
    }

    /// Everything written since the last Take, oldest first; the ring is empty afterwards.
    std::vector<T> Take() {
        std::rotate(items_.begin(), items_.begin() + std::ptrdiff_t(oldest_), items_.end());
        oldest_ = 0;
        std::vector<T> out;
        out.swap(items_);
        return out;
    }

    size_t Size() const { return items_.size(); }

  private:
    size_t capacity_;
    std::vector<T> items_;
    size_t oldest_ = 0;  // the slot the next write replaces, once full
};

}  // namespace platform
