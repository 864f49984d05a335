/*
 * Helpers for text that goes into or comes out of web requests. PercentEncode escapes bytes for
 * use in a URL; EchoedIpAddress trims an answer and keeps it only if IsIpAddress accepts it.
 */
#include "platform/net/url_text.h"

#include <arpa/inet.h>

#include <cctype>

namespace platform::net {

std::string PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // As a signed char, a byte above 127 would be negative, which isalnum and the kHex index
        // cannot take. Byte 0xE9 gives 14 and 9, thus %E9.
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool IsIpAddress(std::string_view text) {
    // INET6_ADDRSTRLEN is 46 with the closing zero, so 45 characters still pass.
    if (text.empty() || text.size() >= INET6_ADDRSTRLEN) return false;
    const std::string s(text);
    unsigned char buffer[16];
    return inet_pton(AF_INET, s.c_str(), buffer) == 1 ||
           inet_pton(AF_INET6, s.c_str(), buffer) == 1;
}

std::optional<std::string> EchoedIpAddress(std::string_view body) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!body.empty() && space(body.front())) body.remove_prefix(1);
    while (!body.empty() && space(body.back())) body.remove_suffix(1);
    if (!IsIpAddress(body)) return std::nullopt;
    return std::string(body);
}

}  // namespace platform::net
