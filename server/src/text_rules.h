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

/// Why a name shown to other players is refused, or empty when it may be shown: valid UTF-8
/// without control characters (C0, DEL, C1, NUL among them) or the marks and overrides that
/// turn the direction of text (U+200E, U+200F, U+061C, U+202A..U+202E, U+2066..U+2069), which
/// would cut, break or reverse the rows of everyone around it.
std::optional<std::string> DisplayTextProblem(std::string_view text);

/// Decodes %XX escapes of a URL path segment; nullopt for a broken escape.
std::optional<std::string> PercentDecode(std::string_view text);

/// A device's id from its URL path segment; nullopt when it does not decode to a valid key.
std::optional<std::string> DecodedId(std::string_view raw);

}  // namespace server
