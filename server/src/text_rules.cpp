/*
 * Checks text as bytes and as code points, and undoes percent-encoding. The two problem checks
 * return nullopt for acceptable text and otherwise a message for the first problem met, while the
 * decoders return nullopt for failure. Both checks test UTF-8 validity before they look at
 * characters, because the later steps rely on it. No state is kept between calls.
 */
#include "text_rules.h"

#include <cstdint>

namespace server {

constexpr size_t kMaxKeyBytes = 768;

bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<uint8_t>(text[i]);
        int extra = 0;
        uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra, so a sequence cut short by the end of text
        // fails before it is read.
        if (i + extra >= text.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<uint8_t>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            code = (code << 6) | (cc & 0x3F);
        }
        // The smallest code point that needs each length, indexed by extra, so overlong forms
        // fail: C0 80 decodes to 0, below 0x80.
        static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (code < kMin[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::optional<std::string> KeyProblem(std::string_view key) {
    if (key.empty()) return "empty key";
    if (key.size() > kMaxKeyBytes) return "key longer than 768 bytes";
    if (!IsValidUtf8(key)) return "key is not valid UTF-8";
    // Single bytes are enough here: in valid UTF-8 each byte of a multi-byte character is 0x80 or
    // above, so it cannot match an ASCII one.
    for (const char ch : key) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) return "key holds a control character";
        switch (ch) {
            case '.':
            case '$':
            case '#':
            case '[':
            case ']':
            case '/':
                return std::string("key holds '") + ch + "'";
            default:
                break;
        }
    }
    return std::nullopt;
}

namespace {

/// The code point starting at text[i] (valid UTF-8 assumed); i moves past it.
uint32_t NextCodePoint(std::string_view text, size_t& i) {
    const auto c = static_cast<uint8_t>(text[i]);
    // The lead byte alone gives the length: 0xE2 is below 0xF0, so two more bytes follow, read
    // without a bounds check.
    const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    uint32_t code = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k <= extra; ++k)
        code = (code << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
    i += extra + 1;
    return code;
}

bool TurnsDirection(uint32_t code) {
    return code == 0x200E || code == 0x200F || code == 0x061C ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

std::optional<std::string> DisplayTextProblem(std::string_view text) {
    if (!IsValidUtf8(text)) return "text is not valid UTF-8";
    for (size_t i = 0; i < text.size();) {
        const uint32_t code = NextCodePoint(text, i);
        // The range 0x80 to 0x9F takes two bytes in UTF-8 (C2 85 is 0x85), so it is tested on code
        // points.
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) return "text holds a control character";
        if (TurnsDirection(code)) return "text holds a mark that turns the direction of text";
    }
    return std::nullopt;
}

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<std::string> PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must be there: "%41" gives 4 * 16 + 1 = 0x41, 'A', while "%4" fails.
        if (i + 2 >= text.size()) return std::nullopt;
        const int hi = HexValue(text[i + 1]);
        const int lo = HexValue(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

std::optional<std::string> DecodedId(std::string_view raw) {
    auto id = PercentDecode(raw);
    // The key rules apply to the decoded text, so %2F is refused as '/'.
    if (!id || KeyProblem(*id)) return std::nullopt;
    return id;
}

}  // namespace server
