#pragma once

#include <optional>
#include <string>

namespace platform::net {

/// The device's sign-in secret for the online service, kept in the data directory in a file
/// only its owner may read ("device-secret.json": the user id and the secret). The secret is
/// never written to a log.
class DeviceCredentials {
  public:
    /// The secret stored for userId; nullopt when there is none, or the file is damaged or
    /// belongs to another id (logged without the secret).
    static std::optional<std::string> Load(const std::string& dataDir, const std::string& userId);
    /// Writes the file (mode 0600) atomically; false (logged) when it cannot.
    static bool Store(const std::string& dataDir, const std::string& userId,
                      const std::string& secret);
    /// Removes a secret the service no longer accepts.
    static void Forget(const std::string& dataDir);

    static std::string PathIn(const std::string& dataDir) {
        return dataDir + "/device-secret.json";
    }
};

}  // namespace platform::net
