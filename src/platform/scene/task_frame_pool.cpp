/*
 * Task frames are taken from and returned to the block pool, with a null allocation turned into
 * std::bad_alloc.
 */
#include "platform/memory/block_pool.h"
#include "platform/scene/task.h"

#include <new>

namespace platform::detail {

void* AllocateTaskFrame(std::size_t size) {
    void* frame = block_pool::Allocate(size);
    if (!frame) throw std::bad_alloc();
    return frame;
}

void FreeTaskFrame(void* frame, std::size_t) noexcept {
    block_pool::Free(frame);
}

}  // namespace platform::detail
