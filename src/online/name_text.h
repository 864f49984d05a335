#pragma once

#include <string>
#include <string_view>

/// The name without the characters that would break the rows it is shown in: control
/// characters (NUL cuts the text, a newline breaks the row) and the marks and overrides that
/// turn the direction of the text (U+202E reverses the row). The service refuses names that
/// hold them.
std::string ShowableName(std::string_view name);

/// The first n characters (not bytes) of text, so that no character is split.
std::string FirstCharacters(std::string_view text, std::size_t n);

/// "user_" and the first six characters of a user id: the name shown for a player with none.
std::string FallbackName(std::string_view userId);
