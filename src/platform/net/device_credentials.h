#pragma once

#include <optional>
#include <string>

namespace platform::net {

/// The device's sign-in secret for the online service, kept in the data directory in a file
/// only its owner may read ("device-secret.json": the user id, the secret and whether the
/// service has confirmed it). The device makes the secret itself and keeps it before it first
/// asks to register, so that an answer lost on the way costs nothing: the same secret is sent
/// again. The secret is never written to a log.
class DeviceCredentials {
  public:
    struct Stored {
        std::string secret;
        bool registered = false;  ///< the service has answered a registration with it
    };
    /// What is stored for userId; nullopt when there is none, or the file is damaged or belongs
    /// to another id (logged without the secret). A file from before the device made its own
    /// secret held one the service had handed out: registered.
    static std::optional<Stored> Load(const std::string& dataDir, const std::string& userId);
    /// Writes the file (mode 0600) atomically and durably; false (logged) when it cannot.
    static bool Store(const std::string& dataDir, const std::string& userId, const Stored& stored);
    /// A fresh secret of 256 random bits from the kernel, as 64 lowercase hex digits.
    static std::string NewSecret();

    static std::string PathIn(const std::string& dataDir) {
        return dataDir + "/device-secret.json";
    }
    /// The Authorization header's value that signs a request in as the device.
    static std::string Authorization(const std::string& userId, const std::string& secret);
};

}  // namespace platform::net
