/*
 * Breaks text into lines and finds the pixel size at which it fits a rectangle. `SplitIntoPieces`
 * decodes UTF-8 and cuts the text into unbreakable pieces, `WrapText` joins these into lines, and
 * `FitText` repeats the wrapping at smaller sizes until the block fits or the smallest size is
 * reached. Text that need not wrap goes through `FitPixelSize` as a single line instead.
 */
#include "platform/render/internal/text_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/render/internal/text_fit.h"

namespace platform {
namespace {

struct Piece {
    std::string text;
    bool afterSpace = false;  // joined to the line before it with a space
};

// The code point starting at `i` (advancing `i`); malformed bytes count as one character each.
char32_t Next(const std::string& s, size_t& i) {
    // The lead byte's high bits give the sequence length. E3 83 AA has length 3, keeps 3 from its
    // lead byte, then takes six bits from each following byte: 3, 0xC3, 0x30EA.
    const auto b = static_cast<unsigned char>(s[i]);
    const int n = b < 0x80           ? 1
                  : (b >> 5) == 0x6  ? 2
                  : (b >> 4) == 0xE  ? 3
                  : (b >> 3) == 0x1E ? 4
                                     : 1;
    // A sequence cut off by the end of the string is consumed one byte at a time, which keeps the
    // reads in bounds and `i` moving forward.
    if (n == 1 || i + size_t(n) > s.size()) {
        ++i;
        return b;
    }
    char32_t c = b & (0x7F >> n);
    for (int k = 1; k < n; ++k)
        c = (c << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
    i += size_t(n);
    return c;
}

// Scripts written without spaces, where a line may break between any two characters.
bool BreaksAnywhere(char32_t c) {
    return (c >= 0x3040 && c <= 0x30FF) ||                                  // kana
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||  // ideographs
           (c >= 0x3000 && c <= 0x303F) ||                                  // CJK punctuation
           (c >= 0xFF01 && c <= 0xFF60);                                    // full-width forms
}

// A katakana word ("リトライ") reads as one word: it is not broken inside.
bool Katakana(char32_t c) {
    return c >= 0x30A0 && c <= 0x30FF;
}

// No line may start with these (closing marks, small kana, the long-vowel mark)...
bool NoBreakBefore(char32_t c) {
    static const std::u32string kClosing =
        U"、。，．・：；？！）」』】〕〉》ー…‥ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ!?,.:;)]"
        U"}";
    return kClosing.find(c) != std::u32string::npos;
}

// ...nor end with these (opening brackets).
bool NoBreakAfter(char32_t c) {
    static const std::u32string kOpening = U"（「『【〔〈《([{";
    return kOpening.find(c) != std::u32string::npos;
}

// "AB 日本。" becomes "AB", "日" (after a space) and "本。", as the full stop may not start a line. Runs
// of spaces count as one, and leading or trailing ones vanish.
std::vector<Piece> SplitIntoPieces(const std::string& text) {
    std::vector<Piece> pieces;
    Piece current;
    char32_t previous = 0;
    bool pendingSpace = false;
    size_t i = 0;
    while (i < text.size()) {
        const size_t start = i;
        const char32_t c = Next(text, i);
        if (c == U' ') {
            if (!current.text.empty()) pieces.push_back(std::move(current));
            current = {};
            pendingSpace = true;
            // Zero marks that there is no neighbour to test, so the character after a space never
            // triggers a second break.
            previous = 0;
            continue;
        }
        const bool breakHere = previous != 0 && (BreaksAnywhere(previous) || BreaksAnywhere(c)) &&
                               !NoBreakBefore(c) && !NoBreakAfter(previous) &&
                               !(Katakana(previous) && Katakana(c));
        if (breakHere && !current.text.empty()) {
            pieces.push_back(std::move(current));
            current = {};
        }
        // Only a piece's first character settles this flag; later ones find `current` filled and
        // leave it alone.
        if (current.text.empty()) current.afterSpace = pendingSpace && !pieces.empty();
        pendingSpace = false;
        current.text.append(text, start, i - start);
        previous = c;
    }
    if (!current.text.empty()) pieces.push_back(std::move(current));
    return pieces;
}

bool Finite(const UiRect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h);
}

}  // namespace

std::vector<std::string> WrapText(const std::string& text, float maxWidth,
                                  const std::function<float(const std::string&)>& measureWidth) {
    std::vector<std::string> lines;
    std::string line;
    for (const Piece& piece : SplitIntoPieces(text)) {
        const std::string longer = line.empty()       ? piece.text
                                   : piece.afterSpace ? line + " " + piece.text
                                                      : line + piece.text;
        // The test for an empty line lets an overwide piece take a line of its own without first
        // pushing an empty one.
        if (!line.empty() && measureWidth(longer) > maxWidth) {
            lines.push_back(line);
            line = piece.text;
        } else {
            line = longer;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

TextFit FitText(FontLibrary& fonts, const UiTextDraw& t, float scale) {
    TextFit fit;
    if (t.text.empty()) return fit;
    // Checked before any rounding, because converting NaN or infinity to an integer gives no
    // usable size.
    if (!Finite(t.rect) || !std::isfinite(t.pixelSize) || !std::isfinite(scale)) {
        fit.fits = false;
        return fit;
    }
    const float maxWidth = t.rect.w * scale;
    const float maxHeight = t.rect.h * scale;
    const int requested = std::clamp(int(std::lround(t.pixelSize * scale)), 1, kMaxTextPixels);
    // A request of 40 may shrink to 14, one of 10 to 6, and one of 4 stays at 4. The outer `min`
    // matters: `FitPixelSize` returns the minimum even when that is above the requested size, and
    // the loop below needs at least one pass.
    const int smallest =
        std::min(requested, std::max(kMinTextPixels, int(std::lround(requested * kMinTextShrink))));
    fit.requestedPixelSize = requested;
    auto width = [&](const std::string& text, int size) {
        return fonts.Measure(text, size, t.face, t.bold).x;
    };

    if (t.wrap && width(t.text, requested) > maxWidth) {
        // The largest size whose lines all fit the rectangle, line heights included.
        for (int size = requested; size >= smallest; --size) {
            // Wrapped anew at each size, since smaller glyphs move the line breaks and can reduce
            // the number of lines.
            std::vector<std::string> lines =
                WrapText(t.text, maxWidth, [&](const std::string& s) { return width(s, size); });
            float widest = 0;
            for (const std::string& line : lines) widest = std::max(widest, width(line, size));
            const float lineHeight = fonts.Metrics(size, t.face, t.bold).lineHeight;
            const float height = lineHeight * float(lines.size());
            // Width is checked as well as height because a single piece can be wider than the
            // rectangle. The half pixel absorbs small measuring differences.
            const bool fits = height <= maxHeight && widest <= maxWidth + 0.5f;
            // The smallest size is accepted even when it does not fit, so the loop always returns
            // and `fits` tells the caller to expect clipping.
            if (!fits && size > smallest) continue;
            fit.pixelSize = size;
            fit.lines = std::move(lines);
            fit.lineHeight = lineHeight;
            fit.size = {widest, height};
            fit.fits = fits;
            return fit;
        }
    }
    const int size =
        FitPixelSize([&](int s) { return width(t.text, s); }, requested, maxWidth, smallest);
    fit.pixelSize = size;
    fit.lines = {t.text};
    fit.lineHeight = fonts.Metrics(size, t.face, t.bold).lineHeight;
    fit.size = {width(t.text, size), fit.lineHeight};
    // A single line is judged by width alone; its height does not affect the size or the result.
    fit.fits = fit.size.x <= maxWidth + 0.5f;
    return fit;
}

}  // namespace platform
