/*
 * Cleans and shortens names as whole code points: UTF-8 is decoded, filtered or cut, then encoded
 * again.
 */
#include "online/name_text.h"

#include "online/culture_text.h"

namespace {

bool BreaksRows(char32_t c) {
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    const bool turnsDirection = c == 0x200E || c == 0x200F || c == 0x061C ||
                                (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
    return control || turnsDirection;
}

}  // namespace

std::string ShowableName(std::string_view name) {
    std::u32string kept;
    for (const char32_t c : DecodeUtf8(name))
        if (!BreaksRows(c)) kept += c;
    // Empty when nothing showable is left; the leaderboard layout then uses FallbackName.
    return EncodeUtf8(kept);
}

std::string FirstCharacters(std::string_view text, std::size_t n) {
    std::u32string characters = DecodeUtf8(text);
    // Without the size check, resize would pad a shorter text with NULs up to n.
    if (characters.size() > n) characters.resize(n);
    return EncodeUtf8(characters);
}

std::string FallbackName(std::string_view userId) {
    return "user_" + FirstCharacters(userId, 6);
}
