/*
 * Routes Bullet's allocations through block_pool; a static local's initializer installs the two
 * hooks on the first call, and later calls do nothing.
 */
#include "platform/physics/internal/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>

#include "platform/memory/block_pool.h"

namespace platform {
namespace {
void* Allocate(size_t size) {
    return block_pool::Allocate(size);
}
void Free(void* block) {
    block_pool::Free(block);
}
}  // namespace

void UsePooledBulletMemory() {
    static const bool installed = [] {
        btAlignedAllocSetCustom(Allocate, Free);
        return true;
    }();
    (void)installed;
}

}  // namespace platform
