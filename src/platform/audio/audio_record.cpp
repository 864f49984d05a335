/*
 * Keeps one process-wide list of clip references in the order they were added, reserved at full
 * size on first use and halved when full, so that adding never reallocates; it has no lock, so
 * calls must not overlap between threads.
 */
#include "platform/audio/audio_record.h"

namespace platform {
namespace {

// A long windowed session never reads the record; cap it.
constexpr size_t kCapacity = 4096;

std::vector<AudioClipRef>& Entries() {
    static std::vector<AudioClipRef> entries = [] {
        std::vector<AudioClipRef> v;
        v.reserve(kCapacity);
        return v;
    }();
    return entries;
}

}  // namespace

void AudioRecord::Add(const AudioClipRef& clip) {
    if (!clip) return;
    auto& e = Entries();
    // At 4096 entries the oldest 2048 go, so the next clip lands at index 2048.
    if (e.size() == kCapacity) e.erase(e.begin(), e.begin() + kCapacity / 2);
    e.push_back(clip);
}

std::vector<std::string> AudioRecord::Names() {
    std::vector<std::string> names;
    names.reserve(Entries().size());
    for (const AudioClipRef& c : Entries()) names.push_back(c->name);
    return names;
}

std::vector<std::string> AudioRecord::TakeNames() {
    std::vector<std::string> names = Names();
    Clear();
    return names;
}

size_t AudioRecord::Count() {
    return Entries().size();
}

void AudioRecord::Clear() {
    Entries().clear();  // keeps the capacity
}

}  // namespace platform
