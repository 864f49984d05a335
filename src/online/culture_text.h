#pragma once

#include <string>
#include <string_view>

/// The letter-case rules of the player's culture, for the names of the flag list and its
/// search: simple case mapping of Latin, Greek and Cyrillic letters, where Turkish and
/// Azerbaijani pair I with ı and İ with i. Text is UTF-8; a byte that is not UTF-8 counts as
/// a character of its own.
struct Culture {
    bool dottedI = false;  ///< Turkish and Azerbaijani

    /// The culture of a locale name ("tr_TR.UTF-8").
    static Culture OfLocale(const std::string& locale);
};

std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

char32_t ToLower(char32_t c, Culture culture);
char32_t ToUpper(char32_t c, Culture culture);
std::u32string ToLower(std::string_view text, Culture culture);
/// The text with its first character upper-cased.
std::string UpperFirst(std::string_view text, Culture culture);
