#pragma once

// Internal to the preference store.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// One change to the store: an int or a text put at a key, a key erased, or every key erased.
struct Change {
    enum class Op { PutInt, PutText, Erase, EraseAll };
    Op op = Op::Erase;
    std::string key;
    int intValue = 0;
    std::string text;
};

/// Changes waiting to be written, at most one per key: a later change to a key replaces the
/// earlier one, and erasing every key drops everything before it (it then stays first).
/// Writing the set in one transaction stores the state after its last change.
///
/// A cleared set keeps its entries and their strings' capacity, so that once the game has
/// warmed up, passing its writes from set to set allocates nothing.
class ChangeSet {
  public:
    void PutInt(std::string_view key, int value);
    void PutText(std::string_view key, std::string_view text);
    void Erase(std::string_view key);
    void EraseAll();
    /// Adds `later`'s changes on top of these, as if they had been made here.
    void Apply(const ChangeSet& later);

    void Clear() { count_ = 0; }
    bool Empty() const { return count_ == 0; }
    std::size_t Size() const { return count_; }
    const Change* begin() const { return items_.data(); }
    const Change* end() const { return items_.data() + count_; }

  private:
    /// The change for key: the one already here, else a new one at the end.
    Change& SlotFor(std::string_view key);

    std::vector<Change> items_;
    std::size_t count_ = 0;
};

}  // namespace platform
