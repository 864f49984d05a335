#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::net {

/// The IPv4 or IPv6 address that `text` holds, trimmed of the white space around it (an echo
/// service ends its answer with a line break); nothing for any other text, such as the page
/// of a captive portal or an address with a port, a zone or a path.
std::optional<std::string> ParseIpAddress(std::string_view text);

}  // namespace platform::net
