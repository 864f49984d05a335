#pragma once

#include <cstddef>

namespace platform {

/// A process-wide allocator for the libraries under the engine (SQLite, Bullet): freed blocks
/// are kept in power-of-two size classes and handed out again, so that once the game has
/// warmed up, the churn of a frame (bodies entering the world, a stored score) asks the heap
/// for nothing. Thread-safe. Blocks above the largest class come from the heap directly.
/// Built with CUBE_BLOCK_POOL_BYPASS (the sanitizer build), every block is a plain heap block
/// of the size asked for, so that a block used after it was freed cannot hide in the pool.
namespace block_pool {

void* Allocate(std::size_t size);
void Free(void* block) noexcept;
/// The usable size of a block (at least what was asked for).
std::size_t SizeOf(const void* block) noexcept;
/// The size Allocate would really give for a request.
std::size_t RoundUp(std::size_t size) noexcept;

}  // namespace block_pool
}  // namespace platform
