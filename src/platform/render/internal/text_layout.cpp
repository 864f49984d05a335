#include "platform/render/internal/text_layout.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include "platform/log/log.h"

#include "platform/render/internal/text_fit.h"

namespace platform {
namespace {

struct Piece {
    std::string text;
    bool afterSpace = false;  // joined to the line before it with a space
};

// ICU's line breaking (Unicode's rules, with its CJK tailorings) for the script of a face.
// Japanese breaks between phrases ("けっこうです" stays whole), as books and phones set it;
// ICU keeps those phrase rules under Japanese, and they also keep a Korean word whole and
// break at spaces, which is how Korean is set.
const char* BreakLocale(FontFace face) {
    switch (face) {
        case FontFace::Japanese:
        case FontFace::Korean:
            return "ja@lw=phrase";
        case FontFace::Latin:
        case FontFace::Arabic:
            break;
    }
    return "en";
}

icu::BreakIterator* LineBreaker(FontFace face) {
    // one iterator per script for the run: making one loads ICU's rule data
    static std::map<FontFace, std::unique_ptr<icu::BreakIterator>> breakers;
    auto& breaker = breakers[face];
    if (!breaker) {
        UErrorCode status = U_ZERO_ERROR;
        breaker.reset(
            icu::BreakIterator::createLineInstance(icu::Locale(BreakLocale(face)), status));
        if (U_FAILURE(status)) {
            Log::Warning(std::string("No line breaking rules for text: ") + u_errorName(status) +
                         "; lines break at spaces only");
            breaker.reset();
        }
    }
    return breaker.get();
}

// The text cut at every place a line may end, each piece without the spaces after it.
std::vector<Piece> SplitIntoPieces(const std::string& text, FontFace face) {
    std::vector<Piece> pieces;
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    bool pendingSpace = false;
    auto add = [&](int32_t from, int32_t to) {
        std::string piece;
        unicode.tempSubString(from, to - from).toUTF8String(piece);
        const size_t end = piece.find_last_not_of(' ');
        const bool endsInSpace = end != piece.size() - 1;
        piece.erase(end == std::string::npos ? 0 : end + 1);
        if (!piece.empty()) pieces.push_back({piece, pendingSpace && !pieces.empty()});
        pendingSpace = pendingSpace && piece.empty() ? true : endsInSpace;
    };
    icu::BreakIterator* breaker = LineBreaker(face);
    if (!breaker) {
        size_t from = 0;
        for (size_t space; (space = text.find(' ', from)) != std::string::npos; from = space + 1)
            if (space > from) pieces.push_back({text.substr(from, space - from), !pieces.empty()});
        if (from < text.size()) pieces.push_back({text.substr(from), !pieces.empty()});
        return pieces;
    }
    breaker->setText(unicode);
    for (int32_t from = breaker->first(), to = breaker->next(); to != icu::BreakIterator::DONE;
         from = to, to = breaker->next())
        add(from, to);
    return pieces;
}

bool Finite(const UiRect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h);
}

}  // namespace

namespace {

std::vector<std::string> WrapPieces(const std::vector<Piece>& pieces, float maxWidth,
                                    const std::function<float(const std::string&)>& measureWidth) {
    std::vector<std::string> lines;
    std::string line;
    for (const Piece& piece : pieces) {
        const std::string longer = line.empty()       ? piece.text
                                   : piece.afterSpace ? line + " " + piece.text
                                                      : line + piece.text;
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

}  // namespace

std::vector<std::string> WrapText(const std::string& text, float maxWidth,
                                  const std::function<float(const std::string&)>& measureWidth,
                                  FontFace face) {
    return WrapPieces(SplitIntoPieces(text, face), maxWidth, measureWidth);
}

TextFit FitText(FontLibrary& fonts, const UiTextDraw& t, float scale) {
    TextFit fit;
    if (t.text.empty()) return fit;
    if (!Finite(t.rect) || !std::isfinite(t.pixelSize) || !std::isfinite(scale)) {
        fit.fits = false;
        return fit;
    }
    const float maxWidth = t.rect.w * scale;
    const float maxHeight = t.rect.h * scale;
    const int requested = std::clamp(int(std::lround(t.pixelSize * scale)), 1, kMaxTextPixels);
    const int smallest =
        std::min(requested, std::max(kMinTextPixels, int(std::lround(requested * kMinTextShrink))));
    fit.requestedPixelSize = requested;
    auto width = [&](const std::string& text, int size) {
        return fonts.Measure(text, size, t.face, t.bold).x;
    };

    if (t.wrap && width(t.text, requested) > maxWidth) {
        // The largest size whose lines all fit the rectangle, line heights included. Where a
        // line may end does not depend on the size: the text is cut once.
        const std::vector<Piece> pieces = SplitIntoPieces(t.text, t.face);
        for (int size = requested; size >= smallest; --size) {
            std::vector<std::string> lines =
                WrapPieces(pieces, maxWidth, [&](const std::string& s) { return width(s, size); });
            float widest = 0;
            for (const std::string& line : lines) widest = std::max(widest, width(line, size));
            const float lineHeight = fonts.Metrics(size, t.face, t.bold).lineHeight;
            const float height = lineHeight * float(lines.size());
            const bool fits = height <= maxHeight && widest <= maxWidth + 0.5f;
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
    fit.fits = fit.size.x <= maxWidth + 0.5f;
    return fit;
}

}  // namespace platform
