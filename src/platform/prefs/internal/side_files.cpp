#include "platform/prefs/internal/side_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/log/log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLogSuffix = "-wal";
constexpr const char* kIndexSuffix = "-shm";
constexpr const char* kSideSuffixes[] = {kLogSuffix, kIndexSuffix, "-journal"};
// Every connection to a store in WAL mode holds a shared lock on this byte of the index file
// for as long as it is open (SQLite's documented "DMS" lock of the unix VFS).
constexpr off_t kInUseLockByte = 128;

bool Exists(const std::string& path) {
    struct stat s {};
    return ::lstat(path.c_str(), &s) == 0;
}

std::string Reason(int error = errno) {
    return std::strerror(error);
}

// Whether another process has the store open: it holds the index file's in-use lock.
bool InUse(const std::string& path) {
    const int fd = ::open((path + kIndexSuffix).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;  // no index, no connection
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kInUseLockByte;
    probe.l_len = 1;
    const bool held = ::fcntl(fd, F_GETLK, &probe) != 0 || probe.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

// Replaces side with a copy of it that we own, with the store's permissions; 0 or the errno
// of the step that failed.
int TakeOver(const std::string& side, mode_t mode) {
    const std::string copy = side + ".ours";
    ::unlink(copy.c_str());
    const int in = ::open(side.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    const int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    int error = out < 0 ? errno : 0;
    char buffer[1 << 16];
    for (ssize_t n; !error && (n = ::read(in, buffer, sizeof buffer)) != 0;) {
        if (n < 0 || ::write(out, buffer, size_t(n)) != n) error = errno ? errno : EIO;
    }
    ::close(in);
    if (out >= 0 && !error && ::fsync(out) != 0) error = errno;
    if (out >= 0 && ::close(out) != 0 && !error) error = errno;
    if (!error && ::rename(copy.c_str(), side.c_str()) != 0) error = errno;
    if (error) ::unlink(copy.c_str());
    return error;
}

void RepairSideFile(const std::string& path, const char* suffix, const struct stat& store) {
    const std::string side = path + suffix;
    struct stat s {};
    if (::lstat(side.c_str(), &s) != 0 || ::access(side.c_str(), R_OK | W_OK) == 0) return;
    const mode_t mode = (store.st_mode & 0777) | S_IRUSR | S_IWUSR;
    if (s.st_uid == ::geteuid()) {
        if (::chmod(side.c_str(), mode) == 0) {
            Log::Warning("Preferences: " + side + " was left read-only; made writable again");
        } else {
            const int error = errno;
            Log::Error("Preferences: cannot make " + side + " writable: " + Reason(error));
        }
        return;
    }
    if (InUse(path)) {
        Log::Warning("Preferences: " + side +
                     " belongs to another user who has the store open; left as it is");
        return;
    }
    // The index holds nothing the log does not; the log holds the latest changes.
    const bool isIndex = std::strcmp(suffix, kIndexSuffix) == 0;
    const int error = isIndex ? (::unlink(side.c_str()) == 0 ? 0 : errno) : TakeOver(side, mode);
    if (error == 0) {
        Log::Warning("Preferences: " + side + " belonged to another user; " +
                     (isIndex ? "removed (it is rebuilt)" : "replaced by a copy of our own"));
    } else {
        Log::Error("Preferences: cannot take over " + side +
                   " from another user: " + Reason(error));
    }
}

}  // namespace

std::string SalvagedStorePath(const std::string& path) {
    return path + ".new";
}

void RepairSideFiles(const std::string& path) {
    struct stat store {};
    // A store we cannot write stays read-only whatever its side files are.
    if (::stat(path.c_str(), &store) != 0 || ::access(path.c_str(), W_OK) != 0) return;
    // the log first: while it is replaced, the index still keeps others out
    RepairSideFile(path, kLogSuffix, store);
    RepairSideFile(path, kIndexSuffix, store);
}

std::string MoveAside(const std::string& path, std::string& error) {
    std::string aside;
    for (int n = 1;; ++n) {
        aside = path + ".damaged." + std::to_string(n);
        bool taken = Exists(aside);
        for (const char* suffix : kSideSuffixes) taken = taken || Exists(aside + suffix);
        if (!taken) break;
    }
    // The side files go first: a log left beside a fresh store would be replayed into it.
    for (const char* suffix : kSideSuffixes) {
        const std::string side = path + suffix;
        if (Exists(side) && ::rename(side.c_str(), (aside + suffix).c_str()) != 0) {
            const int code = errno;
            error = "cannot move " + side + " aside: " + Reason(code);
            return {};
        }
    }
    if (Exists(path) && ::rename(path.c_str(), aside.c_str()) != 0) {
        const int code = errno;
        error = "cannot move " + path + " aside: " + Reason(code);
        return {};
    }
    return aside;
}

void FinishInterruptedSalvage(const std::string& path) {
    const std::string fresh = SalvagedStorePath(path);
    if (!Exists(fresh)) return;
    // Whatever stands at path (and any log beside it) was not yet moved aside.
    std::string error;
    if (MoveAside(path, error).empty()) {
        Log::Error("Preferences: cannot finish an interrupted repair of " + path + ": " + error);
        return;
    }
    if (::rename(fresh.c_str(), path.c_str()) != 0) {
        const int code = errno;
        Log::Error("Preferences: cannot finish an interrupted repair of " + path + ": " +
                   Reason(code));
        return;
    }
    SyncFolderOf(path);
    Log::Warning("Preferences: finished an interrupted repair of " + path);
}

void SyncFolderOf(const std::string& path) {
    const std::string folder = fs::path(path).parent_path().string();
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace platform
