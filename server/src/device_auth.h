#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace server {

/// A fresh random 256-bit secret as 64 lowercase hex digits.
std::string NewSecret();

/// True for a secret a device may bring of its own: 64 hex digits, 256 bits.
bool IsDeviceSecret(std::string_view secret);

/// What the store keeps of a secret: its SHA-256 as hex. A secret of 256 random bits needs no
/// slow hash; the point is that a copy of the store proves nothing.
std::string HashSecret(std::string_view secret);

/// Compares the hash of secret with stored in constant time.
bool SecretMatches(std::string_view secret, std::string_view storedHash);

/// The device's proof from an "Authorization: Device <id>:<secret>" header, the id
/// percent-encoded; nullopt when the header has another form.
struct DeviceProof {
    std::string id;
    std::string secret;
};
std::optional<DeviceProof> ParseAuthorization(std::string_view header);

/// A short strong tag of a value's text (the ETag of a node).
std::string ContentTag(std::string_view text);

}  // namespace server
