#pragma once

// Internal to the preference store.

namespace platform {

/// Makes SQLite take its memory from the engine's block pool, so that once the game has
/// warmed up a write (the score is stored at every merge) asks the heap for nothing. Must run
/// before SQLite is first used in the process; later calls do nothing. Returns whether SQLite
/// took it.
bool UsePooledSqliteMemory();

}  // namespace platform
