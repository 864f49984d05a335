#pragma once

#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

/// The game's persistent key-value store of int and text values, kept in one SQLite file in
/// the data directory.
///
/// Every write is its own committed transaction, so a value is either wholly stored or not at
/// all, even if the process is killed mid-write. Nothing here throws: failures are logged and
/// reads fall back to the caller's default. Keys and values are UTF-8 text of any content.
/// Safe to call from several threads.
class PreferenceStore {
  public:
    using Value = std::variant<int, std::string>;

    /// Opens (creating if needed) the store at path; ":memory:" gives a store that lives only
    /// as long as this object. A file that is not a valid store is logged, moved aside to
    /// path + ".damaged" and replaced by a fresh store. If no store can be made at path (a
    /// missing folder, a busy or unwritable file) the values live in memory for this session.
    explicit PreferenceStore(const std::string& path);
    ~PreferenceStore();

    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    /// True when key holds a value of either kind (even one that cannot be read).
    bool HasKey(const std::string& key) const;

    /// The int stored at key; defaultValue when the key is missing, holds a text, or is damaged
    /// (the latter two are logged).
    int GetInt(const std::string& key, int defaultValue = 0) const;

    /// The text stored at key; defaultValue when the key is missing, holds an int, or is
    /// damaged (the latter two are logged).
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;

    /// Stores value at key, replacing a value of either kind; committed before returning.
    void SetInt(const std::string& key, int value);

    /// Stores value at key, replacing a value of either kind; committed before returning.
    void SetString(const std::string& key, const std::string& value);

    /// Removes key; removing a missing key does nothing.
    void DeleteKey(const std::string& key);

    /// Removes every key.
    void DeleteAll();

    /// Every readable key with its value, sorted by key (byte order); for the headless state
    /// dump. Damaged entries are logged and left out.
    std::vector<std::pair<std::string, Value>> All() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
