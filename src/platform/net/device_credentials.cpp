/*
 * Keeps a sign-in secret on disk as a small JSON file, together with the user id it was stored
 * for. Load returns the secret only when the file parses, holds both texts and names the same user
 * id; otherwise the caller gets nullopt, as if no secret existed. Store replaces the file through
 * a temporary one, and Forget deletes it. No state is held in memory between calls.
 */
#include "platform/net/device_credentials.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/log/log.h"

namespace platform::net {

std::optional<std::string> DeviceCredentials::Load(const std::string& dataDir,
                                                   const std::string& userId) {
    if (dataDir.empty()) return std::nullopt;
    const std::string path = PathIn(dataDir);
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return std::nullopt;
    // The mask covers the group and other bits: a file of mode 0644 matches and is set to 0600,
    // while one of mode 0600 passes untouched.
    if (info.st_mode & (S_IRWXG | S_IRWXO)) {
        Log::Warning("The device secret file could be read by others; made private");
        chmod(path.c_str(), S_IRUSR | S_IWUSR);
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const auto j = nlohmann::json::parse(text.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("userId") || !j.contains("secret") ||
        !j["userId"].is_string() || !j["secret"].is_string() ||
        j["secret"].get_ref<const std::string&>().empty()) {
        Log::Warning("The device secret file is damaged; signing in again");
        return std::nullopt;
    }
    if (j["userId"] != userId) {
        Log::Warning("The device secret file belongs to another user id; signing in again");
        return std::nullopt;
    }
    return j["secret"].get<std::string>();
}

bool DeviceCredentials::Store(const std::string& dataDir, const std::string& userId,
                              const std::string& secret) {
    if (dataDir.empty()) return false;
    const std::string path = PathIn(dataDir);
    const std::string temp = path + ".tmp";
    const std::string text = nlohmann::json{{"userId", userId}, {"secret", secret}}.dump();
    // A temporary file left by an interrupted run would make O_EXCL fail, so it is removed first.
    // O_EXCL then ensures that the file is newly created, with its private mode from the start.
    unlink(temp.c_str());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    bool ok = fd >= 0;
    if (ok) ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // The text is flushed before the rename, so the final name does not come to stand for a file
    // whose data never reached the disk.
    if (ok) ok = fsync(fd) == 0;
    if (fd >= 0) close(fd);
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        Log::Error("Could not store the device secret in " + dataDir);
    }
    return ok;
}

void DeviceCredentials::Forget(const std::string& dataDir) {
    if (!dataDir.empty()) unlink(PathIn(dataDir).c_str());
}

}  // namespace platform::net
