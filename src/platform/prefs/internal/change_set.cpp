/*
 * Keeps pending changes in a reused array whose first count_ entries are live; each put or erase
 * finds its key's entry by a linear search and overwrites it.
 */
#include "platform/prefs/internal/change_set.h"

namespace platform {

Change& ChangeSet::SlotFor(std::string_view key) {
    // An EraseAll entry may still carry the key of an earlier use; matching it would overwrite the
    // erase and let old stored values survive.
    for (std::size_t i = 0; i < count_; ++i)
        if (items_[i].op != Change::Op::EraseAll && items_[i].key == key) return items_[i];
    if (count_ == items_.size()) items_.emplace_back();
    Change& slot = items_[count_++];
    slot.key.assign(key);
    return slot;
}

void ChangeSet::PutInt(std::string_view key, int value) {
    Change& c = SlotFor(key);
    c.op = Change::Op::PutInt;
    c.intValue = value;
}

void ChangeSet::PutText(std::string_view key, std::string_view text) {
    Change& c = SlotFor(key);
    c.op = Change::Op::PutText;
    c.text.assign(text);
}

void ChangeSet::Erase(std::string_view key) {
    SlotFor(key).op = Change::Op::Erase;
}

void ChangeSet::EraseAll() {
    count_ = 0;
    if (items_.empty()) items_.emplace_back();
    // Putting a=1, erasing all, then putting a=2 leaves two entries: this erase, then a=2 in the
    // next slot.
    items_[count_++].op = Change::Op::EraseAll;
}

void ChangeSet::Apply(const ChangeSet& later) {
    for (const Change& c : later) {
        switch (c.op) {
            case Change::Op::PutInt:
                PutInt(c.key, c.intValue);
                break;
            case Change::Op::PutText:
                PutText(c.key, c.text);
                break;
            case Change::Op::Erase:
                Erase(c.key);
                break;
            case Change::Op::EraseAll:
                EraseAll();
                break;
        }
    }
}

}  // namespace platform
