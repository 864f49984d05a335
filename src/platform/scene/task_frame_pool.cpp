#include <new>
#include <vector>

#include "platform/scene/task.h"

namespace platform::detail {
namespace {

constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 64;  // frames up to 4 KiB are pooled; larger ones are rare

struct FramePool {
    FramePool() {
        for (auto& list : free) list.reserve(64);
    }
    std::vector<void*> free[kClasses];
    ~FramePool() {
        for (auto& list : free)
            for (void* p : list) ::operator delete(p);
    }
};

// Tasks run on the main thread only.
FramePool& Pool() {
    static FramePool pool;
    return pool;
}

std::size_t ClassOf(std::size_t size) {
    return (size + kGranule - 1) / kGranule;
}

}  // namespace

void* AllocateTaskFrame(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c >= kClasses) return ::operator new(size);
    std::vector<void*>& list = Pool().free[c];
    if (list.empty()) return ::operator new(c* kGranule);
    void* frame = list.back();
    list.pop_back();
    return frame;
}

void FreeTaskFrame(void* frame, std::size_t size) noexcept {
    const std::size_t c = ClassOf(size);
    if (c >= kClasses) {
        ::operator delete(frame);
        return;
    }
    try {
        Pool().free[c].push_back(frame);
    } catch (...) {
        ::operator delete(frame);
    }
}

}  // namespace platform::detail
