#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::net {

/// Percent-encodes everything but RFC 3986's unreserved characters (a path segment, an id).
std::string PercentEncode(std::string_view text);

/// True when text is exactly an IPv4 or IPv6 address (no port, zone, spaces or anything else):
/// what an IP echo answer must be before it goes into another address.
bool IsIpAddress(std::string_view text);

/// The address an IP echo answered: its body trimmed of the white space around it (a line
/// break ends it) when that is an address, else nothing (a captive portal's page, say).
std::optional<std::string> EchoedIpAddress(std::string_view body);

}  // namespace platform::net
