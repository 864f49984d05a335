/*
 * Turns UTF-8 text in reading order into display order with joined letter forms, ready to be drawn
 * from left to right. The text is validated, decoded to code points, filtered by the options,
 * ordered and shaped by FriBidi, and encoded again. Invalid UTF-8 or a FriBidi failure returns the
 * input unchanged.
 */
#include "platform/localization/arabic_shaping.h"

#include <vector>

#include <fribidi.h>

#include "platform/log/log.h"
#include "platform/ui/utf8_text.h"

namespace platform {
namespace {

// The gaps between the ranges matter: 0x06DD, 0x06DE, 0x06E5, 0x06E6 and 0x06E9 are not combining
// marks and stay in the text.
bool IsDiacritic(FriBidiChar c) {
    return (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06DC) ||
           (c >= 0x06DF && c <= 0x06E4) || c == 0x06E7 || c == 0x06E8 ||
           (c >= 0x06EA && c <= 0x06ED);
}

}  // namespace

std::string ShapeArabic(const std::string& text, ArabicShapingOptions options) {
    if (text.empty()) return text;
    std::string checked;
    if (AppendValidUtf8(text, checked) != 0) {
        Log::Warning("Arabic shaping: the text is not UTF-8; left as it is");
        return text;
    }
    // Each code point takes at least one byte, so the byte count is enough room: 4 bytes holding
    // two Arabic letters decode to 2 entries.
    std::vector<FriBidiChar> logical(text.size() + 1);
    const FriBidiStrIndex decoded = fribidi_charset_to_unicode(
        FRIBIDI_CHAR_SET_UTF8, text.data(), FriBidiStrIndex(text.size()), logical.data());
    logical.resize(size_t(decoded));

    std::vector<FriBidiChar> kept;
    kept.reserve(logical.size());
    for (FriBidiChar c : logical) {
        if (!options.diacritics && IsDiacritic(c)) continue;
        // The digit 7 becomes 0x0667. This comes before the ordering step because the bidi
        // algorithm classes the two kinds of digit differently.
        if (options.easternArabicDigits && c >= '0' && c <= '9') c = 0x0660 + (c - '0');
        kept.push_back(c);
    }
    if (kept.empty()) return "";

    // log2vis runs the bidi algorithm, Arabic joining and shaping (presentation forms and the
    // lam-alef ligatures) and returns the line in display order.
    FriBidiParType base = FRIBIDI_PAR_ON;
    std::vector<FriBidiChar> visual(kept.size() + 1);
    // The base direction starts neutral, so the first strongly directional letter decides it.
    if (!fribidi_log2vis(kept.data(), FriBidiStrIndex(kept.size()), &base, visual.data(), nullptr,
                         nullptr, nullptr)) {
        Log::Warning("Arabic shaping: fribidi could not order the text; left as it is");
        return text;
    }
    // A ligature leaves a zero-width filler where its second letter was; drop it.
    std::vector<FriBidiChar> shown;
    for (size_t i = 0; i < kept.size(); ++i)
        if (visual[i] != FRIBIDI_CHAR_FILL) shown.push_back(visual[i]);
    // UTF-8 needs at most 4 bytes per code point; the extra byte is for the terminator.
    std::vector<char> out(shown.size() * 4 + 1);
    const FriBidiStrIndex bytes = fribidi_unicode_to_charset(
        FRIBIDI_CHAR_SET_UTF8, shown.data(), FriBidiStrIndex(shown.size()), out.data());
    return std::string(out.data(), size_t(bytes));
}

}  // namespace platform
