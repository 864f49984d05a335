#include "platform/memory/block_pool.h"

#include <cstdlib>
#include <mutex>

namespace platform::block_pool {
namespace {

// Each block starts with a header holding its usable size; the payload stays 16-byte aligned.
constexpr std::size_t kHeader = 16;

std::size_t StoredSize(const void* payload) {
    return *reinterpret_cast<const std::size_t*>(static_cast<const char*>(payload) - kHeader);
}

void* NewBlock(std::size_t size) {
    char* raw = static_cast<char*>(std::malloc(size + kHeader));
    if (!raw) return nullptr;
    *reinterpret_cast<std::size_t*>(raw) = size;
    return raw + kHeader;
}

void DeleteBlock(void* payload) {
    std::free(static_cast<char*>(payload) - kHeader);
}

}  // namespace

#ifndef CUBE_BLOCK_POOL_BYPASS

namespace {

constexpr int kMinShift = 5;   // 32 bytes
constexpr int kMaxShift = 16;  // 64 KiB
constexpr int kClasses = kMaxShift - kMinShift + 1;

struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    std::mutex mutex;
    FreeBlock* free[kClasses] = {};
};

Pool& ThePool() {
    static Pool* pool = new Pool;  // never destroyed: libraries may free blocks at exit
    return *pool;
}

int ClassOf(std::size_t size) {
    int shift = kMinShift;
    while ((std::size_t{1} << shift) < size) {
        if (++shift > kMaxShift) return -1;
    }
    return shift - kMinShift;
}

}  // namespace

std::size_t RoundUp(std::size_t size) noexcept {
    const int c = ClassOf(size);
    return c < 0 ? (size + 15) & ~std::size_t{15} : std::size_t{1} << (c + kMinShift);
}

void* Allocate(std::size_t size) {
    const std::size_t rounded = RoundUp(size == 0 ? 1 : size);
    const int c = ClassOf(rounded);
    if (c >= 0) {
        Pool& pool = ThePool();
        std::lock_guard lock(pool.mutex);
        if (FreeBlock* b = pool.free[c]) {
            pool.free[c] = b->next;
            return b;
        }
    }
    return NewBlock(rounded);
}

void Free(void* payload) noexcept {
    if (!payload) return;
    const int c = ClassOf(StoredSize(payload));
    if (c < 0) {
        DeleteBlock(payload);
        return;
    }
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    auto* b = static_cast<FreeBlock*>(payload);
    b->next = pool.free[c];
    pool.free[c] = b;
}

#else

// The sanitizer build: every block is a heap block of exactly the size asked for and goes
// straight back to the heap, so AddressSanitizer reports a block used after Free, or written
// past its end, instead of seeing a pooled block that still looks alive.

std::size_t RoundUp(std::size_t size) noexcept {
    return size == 0 ? 1 : size;
}

void* Allocate(std::size_t size) {
    return NewBlock(RoundUp(size));
}

void Free(void* payload) noexcept {
    if (payload) DeleteBlock(payload);
}

#endif

std::size_t SizeOf(const void* payload) noexcept {
    return payload ? StoredSize(payload) : 0;
}

}  // namespace platform::block_pool
