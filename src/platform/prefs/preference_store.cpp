#include "platform/prefs/preference_store.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <type_traits>

#include "platform/log/log.h"
#include "platform/prefs/internal/change_set.h"
#include "platform/prefs/internal/side_files.h"
#include "platform/prefs/internal/sqlite_memory.h"
#include "platform/prefs/internal/store_file.h"
#include "platform/prefs/internal/store_writer.h"
#include "platform/prefs/internal/wal_check.h"
#include "platform/services/crash_log.h"

namespace platform {
namespace {

constexpr const char* kMemoryPath = ":memory:";
// Keys in log lines are cut to this length: a damaged store may hold any key.
constexpr std::size_t kMaxLoggedKey = 64;
constexpr std::chrono::seconds kOtherWriterWait{5};

std::string Quoted(std::string_view key) {
    if (key.size() > kMaxLoggedKey)
        return "'" + std::string(key.substr(0, kMaxLoggedKey)) + "...' (" +
               std::to_string(key.size()) + " bytes)";
    return std::string("'").append(key).append("'");
}

// A stored value, or why it cannot be trusted.
struct Entry {
    // Empty for a row that cannot be used; problem then says why. The entry stays in the map all
    // the same.
    std::optional<PreferenceStore::Value> value;
    std::string problem;
};

std::string Count(std::size_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// The stores of this process that write to a file, by the file's full name: a store opening a
// file first waits for what the others have on its way there, so that it reads their changes
// (a test reopening the game's store, a tool beside the game).
struct OpenFiles {
    std::mutex mutex;
    std::multimap<std::string, StoreWriter*> writers;

    static OpenFiles& Get() {
        // Built on first use, inside the constructor of a store with a file, so it outlives even a
        // static store and is still there when ~Impl looks for it.
        static OpenFiles files;
        return files;
    }
    static std::string Name(const std::string& path) {
        std::error_code error;
        // Different spellings of an existing file, such as prefs.db and ./prefs.db, give one name;
        // if the lookup fails, the path is used as given.
        const std::filesystem::path full = std::filesystem::weakly_canonical(path, error);
        return error ? path : full.string();
    }
};

}  // namespace

struct PreferenceStore::Impl {
    std::string path;
    mutable std::mutex mutex;
    std::map<std::string, Entry, std::less<>> entries;
    int groupDepth = 0;
    ChangeSet group;   ///< the changes of the open group
    ChangeSet single;  ///< a change made outside a group, on its way to the writer
    std::unique_ptr<StoreWriter> writer;  ///< null: nothing reaches a file

    ~Impl() {
        if (!writer) return;
        // Changes of a group still open are handed over now; the writer's own destructor, which
        // runs after this body, writes them.
        if (!group.Empty()) writer->Hand(group, false);
        OpenFiles& files = OpenFiles::Get();
        std::lock_guard lock(files.mutex);
        for (auto it = files.writers.begin(); it != files.writers.end(); ++it) {
            // Found by pointer, not by name, since several stores may be listed under the same
            // file. It must be off the list before the writer is destroyed, or WaitForOtherWriters
            // could use a dead pointer.
            if (it->second == writer.get()) {
                files.writers.erase(it);
                break;
            }
        }
    }

    void StartWriter(std::unique_ptr<StoreFile> file) {
        writer = std::make_unique<StoreWriter>(std::move(file), path);
        OpenFiles& files = OpenFiles::Get();
        std::lock_guard lock(files.mutex);
        files.writers.emplace(OpenFiles::Name(path), writer.get());
    }

    static void WaitForOtherWriters(const std::string& path) {
        OpenFiles& files = OpenFiles::Get();
        // Held during the waits, so that no listed writer can be destroyed meanwhile. The writer
        // threads do not take this mutex, so they can finish. After five seconds on one writer,
        // opening goes on regardless.
        std::lock_guard lock(files.mutex);
        const auto [first, last] = files.writers.equal_range(OpenFiles::Name(path));
        for (auto it = first; it != last; ++it) it->second->WaitUntilWritten(kOtherWriterWait);
    }

    void Open();
    void Load(FileContents& contents);
    void Salvage(FileContents& contents);
    bool SetAsideAnEmptyFile();

    // Passes one change on: into the open group, else to the writer on its own.
    template <class Record>
    void Pass(const Record& record) {
        if (!writer) return;
        if (groupDepth > 0) {
            record(group);
            return;
        }
        // The set still holds the previous change, which would otherwise be written again.
        single.Clear();
        record(single);
        writer->Hand(single, false);
    }

    // The entry for key, made if missing, ready to take a value.
    Entry& Slot(std::string_view key) {
        auto it = entries.find(key);
        if (it == entries.end()) it = entries.emplace(std::string(key), Entry{}).first;
        // A new value replaces a damaged one. The caller must set the value before it lets go of
        // the mutex, since Find and All take an entry without one for damaged.
        it->second.problem.clear();
        return it->second;
    }

    // The value at key when it is one that can be used; logs why not otherwise.
    template <class T>
    const T* Find(std::string_view key, const char* otherKind) const {
        // The pointer returned points into the map, so callers copy the value before they release
        // the mutex.
        const auto it = entries.find(key);
        if (it == entries.end()) return nullptr;
        if (!it->second.value) {
            Log::Warning("Preference " + Quoted(key) + " is damaged (" + it->second.problem +
                         "): default used");
            return nullptr;
        }
        // Kinds are not converted: a key holding the text "7" gives GetInt its default, with a
        // warning.
        const T* value = std::get_if<T>(&*it->second.value);
        if (!value) {
            Log::Warning("Preference " + Quoted(key) + " holds " + otherKind + ", read as " +
                         (std::is_same_v<T, int> ? "int" : "text") + ": default used");
        }
        return value;
    }
};

namespace {

// What went wrong with the file goes to the crash log as well: it is the player's save.
void Report(const std::string& line) {
    Log::Error(line);
    CrashLog::Append(line);
}

std::uintmax_t SizeOf(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}

}  // namespace

// A store file that is there but empty held a game once (the store makes its files whole,
// never empty): the game starts afresh, says so, and keeps the empty file aside.
bool PreferenceStore::Impl::SetAsideAnEmptyFile() {
    std::error_code ec;
    if (path == ":memory:" || !std::filesystem::exists(path, ec) || SizeOf(path) != 0 ||
        SizeOf(path + "-wal") != 0)
        return false;
    std::string error;
    const std::string aside = MoveAside(path, error);
    Report("Preferences at " + path + " are an empty file (0 bytes): what they held is lost, " +
           "and the game starts afresh" +
           (aside.empty() ? " (it cannot be kept aside: " + error + ")"
                          : "; the empty file is kept as " + aside));
    return true;
}

void PreferenceStore::Impl::Open() {
    WaitForOtherWriters(path);
    FinishInterruptedSalvage(path);
    RepairSideFiles(path);
    if (path != ":memory:" && !std::filesystem::exists(path)) CreateStoreFile(path);
    SetAsideAnEmptyFile();
    // looked at before SQLite opens the log: it drops a damaged end without a word
    const std::string walPath = path + "-wal";
    std::string wal = path == ":memory:" ? std::string() : ReadFileBytes(walPath);
    const std::string logDamage = WalDamage(wal, walPath);
    if (logDamage.empty()) wal = std::string();  // only a damaged log is read further
    StoreFile::Opened opened = StoreFile::Open(path);
    if (!opened.file && !opened.damaged) {
        Log::Error("Preferences cannot be kept at " + path + " (" + opened.reason +
                   "): they are kept in memory for this session only");
        return;
    }
    FileContents contents;
    if (opened.file) {
        contents = opened.file->Read();
    } else {
        contents.damage = opened.reason;
    }
    if (!logDamage.empty()) contents.damage += (contents.damage.empty() ? "" : "; ") + logDamage;
    // Rows SQLite could not reach (a file cut short, a page it needs first) may still be whole
    // in the file's pages.
    if (!contents.damage.empty() && path != ":memory:") {
        const std::string bytes = ReadFileBytes(path);
        int found = AddRowsFromPages(bytes, contents);
        // the commits after a damaged frame of the log, as far as their own frames check out
        if (!logDamage.empty())
            found += AddRowsFromPages(PagesWithCommitsOf(bytes, wal), contents, true);
        if (found > 0)
            Log::Info("Preferences at " + path + ": " + Count(found, "row") +
                      " read from the file's pages directly");
    }
    Load(contents);
    if (!contents.damage.empty()) {
        if (opened.file && !logDamage.empty()) opened.file->KeepLogOnClose();
        opened.file.reset();
        Salvage(contents);
    } else if (!opened.file->ReadOnlyReason().empty()) {
        Log::Warning("Preferences at " + path + " can be read but not written (" +
                     opened.file->ReadOnlyReason() + "): the game plays with its " +
                     Count(entries.size(), "stored value") + ", but changes are not saved");
    } else {
        StartWriter(std::move(opened.file));
    }
}

void PreferenceStore::Impl::Load(FileContents& contents) {
    // If two rows have the same key, the later one wins.
    for (LoadedValue& v : contents.values)
        entries.insert_or_assign(std::move(v.key), Entry{std::move(v.value), std::move(v.problem)});
    if (contents.keylessRows > 0) {
        Log::Warning("Preferences at " + path + ": " + Count(contents.keylessRows, "row") +
                     " without a readable key left out");
    }
}

// Every row that still reads goes into a fresh store; the damaged file is kept aside.
void PreferenceStore::Impl::Salvage(FileContents& contents) {
    std::string error;
    const std::string aside = SalvageInto(path, contents.rows, error);
    contents.rows.clear();  // the raw copies are done with
    const std::string salvaged = Count(entries.size(), "row");
    if (aside.empty()) {
        Report("Preferences at " + path + " are damaged (" + contents.damage +
               ") and cannot be repaired (" + error + "): the game plays with the " + salvaged +
               " that still read, but changes are not saved");
        return;
    }
    Report("Preferences at " + path + " are damaged (" + contents.damage + "): " + salvaged +
           " salvaged into a fresh store; the damaged file is kept as " + aside);
    StoreFile::Opened fresh = StoreFile::Open(path);
    if (fresh.file && fresh.file->ReadOnlyReason().empty()) {
        StartWriter(std::move(fresh.file));
    } else {
        Log::Error("Preferences at " + path + ": the salvaged store cannot be written (" +
                   (fresh.file ? fresh.file->ReadOnlyReason() : fresh.reason) +
                   "): changes are not saved");
    }
}

PreferenceStore::PreferenceStore(const std::string& path) : impl_(std::make_unique<Impl>()) {
    UsePooledSqliteMemory();
    impl_->path = path;
    if (path != kMemoryPath) impl_->Open();
}

PreferenceStore::~PreferenceStore() = default;

// True for a damaged entry too, although the getters return the default for it.
bool PreferenceStore::HasKey(std::string_view key) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->entries.find(key) != impl_->entries.end();
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    std::lock_guard lock(impl_->mutex);
    const int* value = impl_->Find<int>(key, "a text");
    return value ? *value : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key,
                                       const std::string& defaultValue) const {
    std::lock_guard lock(impl_->mutex);
    const std::string* value = impl_->Find<std::string>(key, "an int");
    return value ? *value : defaultValue;
}

void PreferenceStore::SetInt(std::string_view key, int value) {
    if (key.size() > kMaxKeyBytes) {
        Log::Error("Preference key of " + std::to_string(key.size()) + " bytes is over the " +
                   std::to_string(kMaxKeyBytes) + "-byte limit: not stored");
        return;
    }
    std::lock_guard lock(impl_->mutex);
    impl_->Slot(key).value = value;
    impl_->Pass([&](ChangeSet& c) { c.PutInt(key, value); });
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    if (key.size() > kMaxKeyBytes || value.size() > kMaxValueBytes) {
        Log::Error("Preference " + Quoted(key) + ": a " +
                   (key.size() > kMaxKeyBytes ? "key" : "text") + " of " +
                   std::to_string(std::max(key.size(), value.size())) + " bytes is over the " +
                   std::to_string(key.size() > kMaxKeyBytes ? kMaxKeyBytes : kMaxValueBytes) +
                   "-byte limit: not stored");
        return;
    }
    std::lock_guard lock(impl_->mutex);
    std::optional<Value>& stored = impl_->Slot(key).value;
    // assigned in place, so that a text rewritten at every merge reuses its storage
    if (std::string* text = stored ? std::get_if<std::string>(&*stored) : nullptr) {
        text->assign(value);
    } else {
        // Reached for a new key, a damaged entry or one that held an int.
        stored = std::string(value);
    }
    impl_->Pass([&](ChangeSet& c) { c.PutText(key, value); });
}

void PreferenceStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(impl_->mutex);
    const auto it = impl_->entries.find(key);
    // A missing key changes nothing, so no write is queued.
    if (it == impl_->entries.end()) return;
    impl_->entries.erase(it);
    impl_->Pass([&](ChangeSet& c) { c.Erase(key); });
}

void PreferenceStore::DeleteAll() {
    std::lock_guard lock(impl_->mutex);
    impl_->entries.clear();
    // Passed on even when the map is empty, because the file may hold rows without a readable key,
    // which were left out of the map.
    impl_->Pass([](ChangeSet& c) { c.EraseAll(); });
}

// Returns copies in key order, so the result stays valid whatever changes later.
std::vector<std::pair<std::string, PreferenceStore::Value>> PreferenceStore::All() const {
    std::lock_guard lock(impl_->mutex);
    std::vector<std::pair<std::string, Value>> out;
    for (const auto& [key, entry] : impl_->entries) {
        if (entry.value) {
            out.emplace_back(key, *entry.value);
        } else {
            Log::Warning("Preference " + Quoted(key) + " is damaged (" + entry.problem +
                         "): left out");
        }
    }
    return out;
}

PreferenceStore::Group::Group(PreferenceStore& store) : store_(store) {
    std::lock_guard lock(store_.impl_->mutex);
    // Groups nest, and the depth belongs to the store, not to a thread: a change made by another
    // thread while a group is open joins it too.
    ++store_.impl_->groupDepth;
}

PreferenceStore::Group::~Group() {
    Impl& impl = *store_.impl_;
    std::lock_guard lock(impl.mutex);
    // With two nested groups the inner end takes the depth from 2 to 1 and hands nothing over; the
    // outer end reaches 0 and hands over the changes of both as one set.
    if (--impl.groupDepth > 0 || impl.group.Empty()) return;
    if (impl.writer) impl.writer->Hand(impl.group, false);
    impl.group.Clear();
}

void PreferenceStore::Sync() {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->writer) return;
    // An empty set with sync on asks for what was handed over earlier to be synced. It does not
    // wait for the disk, and changes in a group still open are not part of it.
    impl_->single.Clear();
    impl_->writer->Hand(impl_->single, true);
}

bool PreferenceStore::Flush(std::chrono::milliseconds timeout) {
    StoreWriter* writer = nullptr;
    {
        std::lock_guard lock(impl_->mutex);
        // The mutex is held only to fetch the pointer, so other threads can read and set values
        // during the wait.
        writer = impl_->writer.get();
    }
    // Also true when there is no writer, or when the writer has given the changes up. Changes in
    // an open group are not waited for, as they have not been handed over.
    return !writer || writer->WaitUntilWritten(timeout);
}

}  // namespace platform
