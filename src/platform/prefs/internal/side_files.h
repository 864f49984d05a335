#pragma once

// Internal to the preference store: the files around the store file. SQLite keeps a store's
// write-ahead log in path + "-wal" and its index in path + "-shm".

#include <string>

namespace platform {

/// The name a salvaged store is written under until it takes the damaged store's place.
std::string SalvagedStorePath(const std::string& path);

/// Makes the side files of a writable store writable again. A run on a read-only store leaves
/// them read-only; a run as another user leaves them owned by that user. Ours get our
/// permissions back; another user's log is copied into a file of ours (nothing in it is lost)
/// and its index removed (SQLite rebuilds it), unless a process is using the store. Each
/// repair is logged.
void RepairSideFiles(const std::string& path);

/// Moves the store at path and its side files to path + ".damaged.N", N the first number
/// free, so that every earlier copy is kept. Returns that name, or empty on failure (`error`).
std::string MoveAside(const std::string& path, std::string& error);

/// A kill between writing a salvaged store and putting it in place leaves it under
/// SalvagedStorePath: this finishes the move, keeping whatever stands at path as a damaged
/// copy.
void FinishInterruptedSalvage(const std::string& path);

/// Makes the renames in path's folder durable.
void SyncFolderOf(const std::string& path);

}  // namespace platform
