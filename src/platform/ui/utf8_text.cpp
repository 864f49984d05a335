#include "platform/ui/utf8_text.h"

namespace platform {
namespace {

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// How many bytes a character starting with `lead` takes, or 0 for a byte no character starts
// with (a continuation byte, an overlong two-byte lead, or a lead beyond U+10FFFF).
std::size_t LengthFromLead(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Rejects the overlong forms, the UTF-16 surrogates and code points past U+10FFFF that a
// valid lead byte alone does not rule out.
bool SecondByteAllowed(unsigned char lead, unsigned char second) {
    switch (lead) {
        case 0xE0:
            return second >= 0xA0;
        case 0xED:
            return second <= 0x9F;
        case 0xF0:
            return second >= 0x90;
        case 0xF4:
            return second <= 0x8F;
        default:
            return true;
    }
}

}  // namespace

std::size_t Utf8CharLength(std::string_view text) {
    if (text.empty()) return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = LengthFromLead(lead);
    if (length == 0 || length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if (!IsContinuation(static_cast<unsigned char>(text[i]))) return 0;
    }
    if (length > 1 && !SecondByteAllowed(lead, static_cast<unsigned char>(text[1]))) return 0;
    return length;
}

std::size_t Utf8Length(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) {
        if (!IsContinuation(static_cast<unsigned char>(c))) ++count;
    }
    return count;
}

void Utf8PopBack(std::string& text) {
    while (!text.empty() && IsContinuation(static_cast<unsigned char>(text.back()))) {
        text.pop_back();
    }
    if (!text.empty()) text.pop_back();
}

std::size_t AppendValidUtf8(std::string_view input, std::string& out) {
    std::size_t dropped = 0;
    while (!input.empty()) {
        const std::size_t length = Utf8CharLength(input);
        if (length == 0) {
            ++dropped;
            input.remove_prefix(1);
            continue;
        }
        out.append(input.substr(0, length));
        input.remove_prefix(length);
    }
    return dropped;
}

}  // namespace platform
