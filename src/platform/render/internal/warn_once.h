#pragma once

#include <string>

namespace platform {

/// Writes a warning to the engine log the first time this exact line comes up. Per-frame code
/// uses it so that one damaged value does not flood the log sixty times a second.
void WarnOnce(const std::string& line);

}  // namespace platform
