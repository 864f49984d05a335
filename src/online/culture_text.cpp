#include "online/culture_text.h"

#include "platform/localization/system_locale.h"
#include "platform/ui/utf8_text.h"

namespace {

constexpr char32_t kDotlessI = 0x131;
constexpr char32_t kDottedCapitalI = 0x130;

// Latin Extended-A pairs its letters as upper, lower, except where a letter stands alone.
bool IsExtendedAUpper(char32_t c) {
    // Without the exclusion U+0130 would pair with U+0131, though each belongs with a plain i or
    // I.
    if (c >= 0x100 && c <= 0x137) return c % 2 == 0 && c != kDottedCapitalI;
    // U+0138 has no partner, so from U+0139 on the upper-case letters are the odd ones.
    if (c >= 0x139 && c <= 0x148) return c % 2 == 1;
    if (c >= 0x14A && c <= 0x177) return c % 2 == 0;
    if (c >= 0x179 && c <= 0x17E) return c % 2 == 1;
    return false;
}

}  // namespace

Culture Culture::OfLocale(const std::string& locale) {
    const std::string language = platform::LanguageCodeOf(locale);
    return {language == "tr" || language == "az"};
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    while (!text.empty()) {
        const size_t n = platform::Utf8CharLength(text);
        if (n == 0) {  // a stray byte stands for itself
            out.push_back(static_cast<unsigned char>(text.front()));
            text.remove_prefix(1);
            continue;
        }
        const auto lead = static_cast<unsigned char>(text[0]);
        // The mask keeps the payload bits of the lead byte. For the bytes C3 A9, n is 2, the mask
        // 1F leaves 3, and the loop gives (3 << 6) | 29 = E9, all in hex.
        char32_t c = n == 1 ? lead : lead & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(text[k]) & 0x3F);
        out.push_back(c);
        text.remove_prefix(n);
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    for (const char32_t c : text) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

char32_t ToLower(char32_t c, Culture culture) {
    if (c == 'I') return culture.dottedI ? kDotlessI : 'i';
    if (c == kDottedCapitalI) return 'i';
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    // U+00D7 is the multiplication sign, which sits among the capitals and has no lower case.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;  // Latin-1
    if (IsExtendedAUpper(c)) return c + 1;
    if (c == 0x178) return 0xFF;                                  // Ÿ
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;  // Greek
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;                // Cyrillic
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

char32_t ToUpper(char32_t c, Culture culture) {
    if (c == 'i') return culture.dottedI ? kDottedCapitalI : 'I';
    if (c == kDotlessI) return 'I';
    if (c >= 'a' && c <= 'z') return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (c == 0xFF) return 0x178;
    if (c > 0x100 && IsExtendedAUpper(c - 1)) return c - 1;
    // U+03C2, the final sigma, stays as it is: subtracting 0x20 would give the unassigned U+03A2.
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

std::u32string ToLower(std::string_view text, Culture culture) {
    std::u32string out = DecodeUtf8(text);
    for (char32_t& c : out) c = ToLower(c, culture);
    return out;
}

std::string UpperFirst(std::string_view text, Culture culture) {
    std::u32string chars = DecodeUtf8(text);
    if (!chars.empty()) chars[0] = ToUpper(chars[0], culture);
    return EncodeUtf8(chars);
}
