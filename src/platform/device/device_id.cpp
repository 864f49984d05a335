/*
 * Returns the identifier kept in the data directory, or makes one from random digits and stores it
 * when the file is absent or its first line is malformed. Replacing the identifier skips the read
 * and goes straight to making and storing.
 */
#include "platform/device/device_id.h"

#include <cctype>
#include <fstream>
#include <random>

#include "platform/log/log.h"

namespace platform {
namespace {

constexpr size_t kDigits = 32;

// Accepts exactly what MakeIdentifier produces: 32 characters, each 0-9 or a-f. Upper-case digits
// are refused too.
bool IsIdentifier(const std::string& text) {
    if (text.size() != kDigits) return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)) ||
            std::isupper(static_cast<unsigned char>(c)))
            return false;
    return true;
}

std::string MakeIdentifier() {
    static const char* kHex = "0123456789abcdef";
    std::random_device entropy;
    std::string id;
    // One draw gives one digit, so 32 digits carry up to 128 random bits.
    for (size_t i = 0; i < kDigits; ++i) id += kHex[entropy() % 16];
    return id;
}

std::string StoredIdentifier(const std::string& path) {
    const std::string id = MakeIdentifier();
    // written aside and renamed, so a crash never leaves half an identifier
    const std::string temp = path + ".tmp";
    {
        // The stream's scope ends before the rename, so the text is flushed and the file closed by
        // then.
        std::ofstream out(temp, std::ios::trunc);
        out << id << '\n';
        if (!out) {
            Log::Error("Device identifier could not be stored; it lasts this run: " + path);
            return id;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0)
        Log::Error("Device identifier could not be stored; it lasts this run: " + path);
    return id;
}

std::string PathIn(const std::string& dataDir) {
    return dataDir + "/device-id.txt";
}

}  // namespace

std::string DeviceIdentifier(const std::string& dataDir) {
    if (dataDir.empty()) return MakeIdentifier();
    const std::string path = PathIn(dataDir);
    std::string stored;
    // A file that is absent or has an empty first line leaves `stored` empty, which leads to a new
    // identifier without the damage warning.
    if (std::ifstream in(path); in) std::getline(in, stored);
    if (IsIdentifier(stored)) return stored;
    if (!stored.empty()) Log::Warning("Device identifier damaged; a new one is made: " + path);
    return StoredIdentifier(path);
}

std::string NewDeviceIdentifier(const std::string& dataDir) {
    if (dataDir.empty()) return MakeIdentifier();
    return StoredIdentifier(PathIn(dataDir));
}

}  // namespace platform
