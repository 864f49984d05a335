#pragma once

#include <string_view>

namespace server {

/// One line on standard error, "topic: text", whole even when threads write at once.
void LogLine(std::string_view topic, std::string_view text);

}  // namespace server
