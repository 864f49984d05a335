#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace server {

/// True when text is well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view text);

/// Why a key of the tree is refused, or empty when it is a valid key: at most 768 bytes, not
/// empty, valid UTF-8, none of . $ # [ ] / and no control characters.
std::optional<std::string> KeyProblem(std::string_view key);

/// Decodes %XX escapes of a URL path segment; nullopt for a broken escape.
std::optional<std::string> PercentDecode(std::string_view text);

}  // namespace server
