/*
 * Keeps the device's sign-in secret in a JSON file under the data directory and turns it into an
 * Authorization value. Loading yields a secret when the file parses and names the same user id;
 * otherwise the caller gets nothing and needs a new one. Storing writes a temporary file and
 * renames it over the real one, so a reader meets the old content or the new, never half of it.
 */
#include "platform/net/device_credentials.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/log/log.h"
#include "platform/net/url_text.h"

namespace platform::net {

std::optional<DeviceCredentials::Stored> DeviceCredentials::Load(const std::string& dataDir,
                                                                 const std::string& userId) {
    if (dataDir.empty()) return std::nullopt;
    const std::string path = PathIn(dataDir);
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return std::nullopt;
    // Any group or other permission bit counts: mode 0640 is cut to 0600 before the file is read.
    if (info.st_mode & (S_IRWXG | S_IRWXO)) {
        Log::Warning("The device secret file could be read by others; made private");
        chmod(path.c_str(), S_IRUSR | S_IWUSR);
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, bad text gives a discarded value instead of a throw, so an empty
    // or cut-off file ends in the damaged branch below.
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
    const auto registered = j.find("registered");
    // A missing or non-boolean flag counts as registered; an explicit false is needed to say
    // otherwise.
    return Stored{j["secret"].get<std::string>(),
                  registered == j.end() || !registered->is_boolean() || registered->get<bool>()};
}

// Loops because getrandom may return fewer bytes than asked or be interrupted by a signal. Throws
// rather than return a secret that is not fully random.
std::string DeviceCredentials::NewSecret() {
    unsigned char bytes[32];
    size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("the kernel gave no random bytes");
        got += static_cast<size_t>(n);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string secret;
    // High half first: byte 0xa7 becomes "a7".
    for (const unsigned char b : bytes) {
        secret += kHex[b >> 4];
        secret += kHex[b & 15];
    }
    return secret;
}

bool DeviceCredentials::Store(const std::string& dataDir, const std::string& userId,
                              const Stored& stored) {
    if (dataDir.empty()) return false;
    const std::string path = PathIn(dataDir);
    const std::string temp = path + ".tmp";
    const std::string text = nlohmann::json{
        {"userId", userId},
        {"secret", stored.secret},
        {"registered",
         stored.registered}}.dump();
    // O_EXCL makes open fail when the name exists, so a leftover of an interrupted run has to go
    // first.
    unlink(temp.c_str());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    bool ok = fd >= 0;
    if (ok) ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // The content must be on disk before the rename, or a power cut could leave the final name on
    // an empty file.
    if (ok) ok = fsync(fd) == 0;
    if (fd >= 0) close(fd);
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (ok) {
        // the rename itself reaches the disk too: a power cut must not lose the secret
        const int dirFd = open(dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            fsync(dirFd);
            close(dirFd);
        }
    }
    if (!ok) {
        unlink(temp.c_str());
        Log::Error("Could not store the device secret in " + dataDir);
    }
    return ok;
}

std::string DeviceCredentials::Authorization(const std::string& userId, const std::string& secret) {
    return "Device " + PercentEncode(userId) + ":" + secret;
}

}  // namespace platform::net
