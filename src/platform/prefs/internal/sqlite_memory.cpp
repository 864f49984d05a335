/*
 * Hands SQLite a table of allocation functions that pass its requests on to the block pool.
 */
#include "platform/prefs/internal/sqlite_memory.h"

#include <sqlite3.h>

#include <cstring>

#include "platform/memory/block_pool.h"

namespace platform {
namespace {

void* Malloc(int size) {
    return size > 0 ? block_pool::Allocate(std::size_t(size)) : nullptr;
}
void Free(void* p) {
    block_pool::Free(p);
}
int Size(void* p) {
    return int(block_pool::SizeOf(p));
}
int RoundUp(int size) {
    return int(block_pool::RoundUp(std::size_t(size)));
}

void* Realloc(void* p, int size) {
    if (!p) return Malloc(size);
    // Shrinking, or growing within the size the pool reports, keeps the block where it is.
    if (size <= Size(p)) return p;
    void* bigger = Malloc(size);
    // The old block is left untouched, so SQLite still holds it when growing fails.
    if (!bigger) return nullptr;
    std::memcpy(bigger, p, std::size_t(Size(p)));
    Free(p);
    return bigger;
}

int Init(void*) {
    return SQLITE_OK;
}
void Shutdown(void*) {}

}  // namespace

bool UsePooledSqliteMemory() {
    static const bool taken = [] {
        static const sqlite3_mem_methods methods = {Malloc,  Free, Realloc,  Size,
                                                    RoundUp, Init, Shutdown, nullptr};
        // SQLite refuses this once it is initialised; the first answer is kept either way.
        return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
    }();
    return taken;
}

}  // namespace platform
