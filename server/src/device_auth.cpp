/*
 * Turns secrets and texts into lowercase hex SHA-256 strings and takes the Authorization header
 * apart. A secret is drawn as 32 random bytes and written as 64 hex digits; HashSecret gives the
 * form to store, and SecretMatches hashes an offered secret the same way before comparing.
 */
#include "device_auth.h"

#include <cctype>
#include <stdexcept>

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include "text_rules.h"

namespace server {

namespace {

std::string ToHex(const unsigned char* bytes, size_t n) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(2 * n, '0');
    for (size_t i = 0; i < n; ++i) {
        // High four bits first: the byte 0xA7 becomes 'a' and then '7'.
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    return out;
}

std::string Sha256Hex(std::string_view text) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    return ToHex(digest, sizeof digest);
}

}  // namespace

std::string NewSecret() {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes");
    return ToHex(bytes, sizeof bytes);
}

bool IsDeviceSecret(std::string_view secret) {
    if (secret.size() != 64) return false;
    for (const char c : secret)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string HashSecret(std::string_view secret) {
    return Sha256Hex(secret);
}

bool SecretMatches(std::string_view secret, std::string_view storedHash) {
    const std::string hash = Sha256Hex(secret);
    // The sizes are compared first because CRYPTO_memcmp reads hash.size() bytes from both sides.
    return hash.size() == storedHash.size() &&
           CRYPTO_memcmp(hash.data(), storedHash.data(), hash.size()) == 0;
}

std::optional<DeviceProof> ParseAuthorization(std::string_view header) {
    constexpr std::string_view kScheme = "Device ";
    if (header.substr(0, kScheme.size()) != kScheme) return std::nullopt;
    header.remove_prefix(kScheme.size());
    // Split at the last colon and decode afterwards, so a colon within the id, plain or as %3A, is
    // not taken for the separator.
    const size_t colon = header.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    auto id = PercentDecode(header.substr(0, colon));
    if (!id) return std::nullopt;
    return DeviceProof{std::move(*id), std::string(header.substr(colon + 1))};
}

std::string ContentTag(std::string_view text) {
    // Half of the 64 digits, which is 128 bits.
    return Sha256Hex(text).substr(0, 32);
}

}  // namespace server
