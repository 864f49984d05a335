#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <utility>

namespace platform {

/// A map whose entries remember the frame they were last used in, so that entries nothing has
/// asked for in a while can be released (text textures of scores long gone, old sprites).
/// Internal to the renderer; holds no GL state itself: the caller releases what is evicted.
template <typename Key, typename Value>
class UsageCache {
  public:
    /// The entry for `key`, marked as used in `frame`; nullptr when absent.
    Value* Find(const Key& key, uint64_t frame) {
        auto it = entries_.find(key);
        if (it == entries_.end()) return nullptr;
        it->second.lastUsed = frame;
        return &it->second.value;
    }

    /// Stores `value` for `key` (replacing any old one, which is returned to the caller through
    /// `release` first) and marks it as used in `frame`.
    template <typename Release>
    Value& Insert(const Key& key, Value value, uint64_t frame, Release&& release) {
        auto it = entries_.find(key);
        if (it != entries_.end()) {
            release(it->second.value);
            it->second = Entry{std::move(value), frame};
            return it->second.value;
        }
        return entries_.emplace(key, Entry{std::move(value), frame}).first->second.value;
    }

    /// Releases every entry last used more than `maxAge` frames before `frame`, then the
    /// least recently used ones while more than `maxEntries` remain.
    template <typename Release>
    void Evict(uint64_t frame, uint64_t maxAge, size_t maxEntries, Release&& release) {
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (frame > it->second.lastUsed && frame - it->second.lastUsed > maxAge) {
                release(it->second.value);
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
        while (entries_.size() > maxEntries) {
            auto oldest = entries_.begin();
            for (auto it = std::next(oldest); it != entries_.end(); ++it) {
                if (it->second.lastUsed < oldest->second.lastUsed) oldest = it;
            }
            release(oldest->second.value);
            entries_.erase(oldest);
        }
    }

    /// Releases everything.
    template <typename Release>
    void Clear(Release&& release) {
        for (auto& [key, entry] : entries_) release(entry.value);
        entries_.clear();
    }

    size_t Size() const { return entries_.size(); }

  private:
    struct Entry {
        Value value;
        uint64_t lastUsed = 0;
    };
    std::map<Key, Entry> entries_;
};

}  // namespace platform
