#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

/// Counts the characters (code points) of well-formed UTF-8 text.
std::size_t Utf8Length(std::string_view text);

/// Removes the last character of UTF-8 text, however many bytes it takes; nothing when empty.
void Utf8PopBack(std::string& text);

/// Appends the well-formed characters of `input` to `out` and returns how many bytes of
/// `input` were dropped because they were not valid UTF-8.
std::size_t AppendValidUtf8(std::string_view input, std::string& out);

/// The byte length of the first character of `text` when it is well-formed UTF-8, else 0.
std::size_t Utf8CharLength(std::string_view text);

}  // namespace platform
