#include "platform/notifications/schedule_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/log/log.h"

namespace platform::notifications {

namespace {

// Holds an exclusive lock on `path` for its lifetime; without one (an unwritable folder) the
// schedule is still read and written, only not guarded. The lock belongs to the open file, so
// a program started meanwhile must not inherit it: it would hold the lock while it runs.
class FileLock {
  public:
    explicit FileLock(const std::string& path)
        : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

  private:
    int fd_;
};

}  // namespace

ScheduleStore::ScheduleStore(std::string dataDir) : dataDir_(std::move(dataDir)) {}

std::string ScheduleStore::Path() const {
    if (dataDir_.empty()) return "";
    return (std::filesystem::path(dataDir_) / kFileName).string();
}

Schedule ScheduleStore::Read() const {
    if (dataDir_.empty()) return memory_;
    FileLock lock(Path() + ".lock");
    return ReadUnlocked();
}

// `edit` must not call Read or Modify on a file-backed store: each call opens the lock file anew,
// so it would wait for the lock this call holds.
Schedule ScheduleStore::Modify(const std::function<void(Schedule&)>& edit) {
    if (dataDir_.empty()) {
        edit(memory_);
        return memory_;
    }
    std::error_code ignored;
    // Comes before the lock, because opening the lock file does not create missing folders.
    std::filesystem::create_directories(dataDir_, ignored);
    FileLock lock(Path() + ".lock");
    Schedule schedule = ReadUnlocked();
    // If `edit` throws, the write is skipped and the file keeps its old content.
    edit(schedule);
    WriteUnlocked(schedule);
    return schedule;
}

Schedule ScheduleStore::ReadUnlocked() const {
    std::ifstream in(Path());
    // A file that cannot be opened, as on a first run, gives an empty schedule without a log line.
    if (!in) return {};
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (j.is_discarded()) {
        // keep the damaged file for a look, and go on from an empty schedule
        std::error_code ignored;
        std::filesystem::copy_file(Path(), Path() + ".damaged",
                                   std::filesystem::copy_options::overwrite_existing, ignored);
        Log::Error(std::string("Notifications: ") + kFileName + " is damaged; kept as " +
                   kFileName + ".damaged, starting an empty schedule");
        return {};
    }
    return ScheduleFromJson(j, kFileName);
}

void ScheduleStore::WriteUnlocked(const Schedule& schedule) const {
    const std::string temp = Path() + ".tmp";
    {
        // The stream lives in its own block so that it is flushed and closed before the rename.
        std::ofstream out(temp, std::ios::trunc);
        out << ToJson(schedule).dump(2) << "\n";
        if (!out) {
            Log::Error("Notifications: could not write " + temp);
            return;
        }
    }
    std::error_code error;
    std::filesystem::rename(temp, Path(), error);
    if (error) Log::Error("Notifications: could not replace " + Path() + ": " + error.message());
}

}  // namespace platform::notifications
