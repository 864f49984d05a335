#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

/// The game's persistent key-value store of int and text values, kept in one SQLite file in
/// the data directory.
///
/// Keys are taken as views, so that the game's constant keys cost no string of their own: a
/// merge writes the score, the phase and the board, and must not allocate once warm.
///
/// The values live in memory: reads never touch the disk, and a write returns at once while a
/// thread of the store writes it to the file behind the game, so that no caller waits on the
/// disk or on another process's lock. Every change, or every Group of changes, is one
/// transaction of the file's write-ahead log: after the process is killed at any moment the
/// file holds each of them wholly or not at all, and a change once written is never lost to a
/// kill. A power cut can lose the changes since the last save point (Sync) or checkpoint.
///
/// The file is read once, when the store opens; what another process writes to it afterwards
/// is not seen. Nothing here throws: failures are logged and reads fall back to the caller's
/// default. Keys and values are UTF-8 text of any content. Safe to call from several threads.
class PreferenceStore {
  public:
    using Value = std::variant<int, std::string>;

    /// Texts longer than this are refused: a stored one reads as damaged (logged by its
    /// length, never its content) and a new one is not stored. The game's longest values, a
    /// board of cubes or a leaderboard reply, are a few kilobytes.
    static constexpr std::size_t kMaxValueBytes = 256 * 1024;
    /// Keys longer than this are refused the same way.
    static constexpr std::size_t kMaxKeyBytes = 1024;

    /// Opens (creating if needed) the store at path; ":memory:" gives a store that lives only
    /// as long as this object.
    ///
    /// A damaged file is salvaged: every row that still reads goes into a fresh store, and
    /// the damaged file is kept beside it as path + ".damaged.N" (N = 1, 2...: earlier copies
    /// are kept). A file that can be read but not written (a read-only file or folder, a full
    /// disk) is played read-only: its values are all there, changes are kept in memory and
    /// not saved, with one warning. Side files left read-only or owned by another user are
    /// made writable again. If no file can be read or made at path (a missing folder) the
    /// values live in memory for this session.
    explicit PreferenceStore(const std::string& path);
    /// Writes what is still waiting, synced, waiting a few seconds at most for a lock held by
    /// another process or for space on the disk.
    ~PreferenceStore();

    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    /// True when key holds a value of either kind (even one that cannot be read).
    bool HasKey(std::string_view key) const;

    /// The int stored at key; defaultValue when the key is missing, holds a text, or is damaged
    /// (the latter two are logged).
    int GetInt(std::string_view key, int defaultValue = 0) const;

    /// The text stored at key; defaultValue when the key is missing, holds an int, or is
    /// damaged (the latter two are logged).
    std::string GetString(std::string_view key, const std::string& defaultValue = "") const;

    /// Stores value at key, replacing a value of either kind. Reads see it at once.
    void SetInt(std::string_view key, int value);

    /// Stores value at key, replacing a value of either kind. Reads see it at once.
    void SetString(std::string_view key, std::string_view value);

    /// Removes key; removing a missing key does nothing.
    void DeleteKey(std::string_view key);

    /// Removes every key.
    void DeleteAll();

    /// Every readable key with its value, sorted by key (byte order); for the headless state
    /// dump. Damaged entries are logged and left out.
    std::vector<std::pair<std::string, Value>> All() const;

    /// While a group is alive, the store's changes are gathered, and they reach the file
    /// together, in one transaction, when the outermost group ends: after a crash the file
    /// holds all of them or none. Reads see them at once. A group gathers every change made to
    /// the store while it is open, whoever makes it.
    class Group {
      public:
        explicit Group(PreferenceStore& store);
        ~Group();
        Group(const Group&) = delete;
        Group& operator=(const Group&) = delete;

      private:
        PreferenceStore& store_;
    };

    /// A save point: everything written to the file so far, and what is on its way outside an
    /// open group, goes to the disk at once instead of at the next checkpoint. Does not wait.
    void Sync();

    /// Waits until every change made outside an open group has been written to the file, or
    /// could not be; false when `timeout` passes first. For tests and tools: the game never
    /// needs to wait.
    bool Flush(std::chrono::milliseconds timeout = std::chrono::seconds(10));

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
