/*
 * Finds, opens, measures and rasterises fonts through fontconfig and SDL_ttf. Measure, Render and
 * Metrics clamp the pixel size and obtain their font from Impl::Get, which opens a face and weight
 * once and then switches that one TTF_Font between sizes and outlines. The pointer it returns is
 * therefore shared: its size and outline hold only until the next Get that reaches the same font.
 * Measurements are remembered, while Render rasterises afresh on each call.
 */
#include "platform/render/internal/font_library.h"

#include <algorithm>
#include <map>
#include <tuple>

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include "platform/log/log.h"

namespace platform {
namespace {

constexpr int kMinPixelSize = 1;
constexpr int kMaxPixelSize = 512;
// Layout code measures the same strings every frame; remembering them is far cheaper than
// shaping them again. Cleared wholesale when full, which is rare and harmless.
constexpr size_t kMaxMeasurements = 4096;

struct FontSource {
    const char* pattern;   // what fontconfig is asked for
    const char* family;    // what it must answer for the match to count
    const char* fallback;  // where Debian's Noto packages put the file
    int index;             // face inside a collection
};

// Japanese and Korean share one .ttc file per weight, so only the index tells them apart: 0 for
// JP, 1 for KR. A face without a case of its own gets the Latin source.
FontSource SourceFor(FontFace face, bool bold) {
    switch (face) {
        case FontFace::Japanese:
            return bold ? FontSource{"Noto Sans CJK JP:bold", "Noto Sans CJK JP",
                                     "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", 0}
                        : FontSource{"Noto Sans CJK JP:regular", "Noto Sans CJK JP",
                                     "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0};
        case FontFace::Korean:
            return bold ? FontSource{"Noto Sans CJK KR:bold", "Noto Sans CJK KR",
                                     "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", 1}
                        : FontSource{"Noto Sans CJK KR:regular", "Noto Sans CJK KR",
                                     "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 1};
        case FontFace::Arabic:
            return bold
                       ? FontSource{"Noto Sans Arabic:bold", "Noto Sans Arabic",
                                    "/usr/share/fonts/truetype/noto/NotoSansArabic-Bold.ttf", 0}
                       : FontSource{"Noto Sans Arabic:regular", "Noto Sans Arabic",
                                    "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf", 0};
        case FontFace::Latin:
        default:
            return bold ? FontSource{"Noto Sans:bold", "Noto Sans",
                                     "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf", 0}
                        : FontSource{"Noto Sans:regular", "Noto Sans",
                                     "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", 0};
    }
}

// Fontconfig always answers with something; a different family means our font is not
// installed there, and the packaged path is the better guess.
bool FindWithFontconfig(const FontSource& source, std::string& file, int& index) {
    if (!FcInit()) return false;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(source.pattern));
    if (!pattern) return false;
    // FcFontMatch expects both substitutions to have run on the pattern: the configured rules
    // first, then defaults for whatever is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* family = nullptr;
    FcChar8* path = nullptr;
    int faceIndex = 0;
    // Only the first family name of the match is compared, and it must be equal to the letter.
    bool found = FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
                 FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
                 std::string(reinterpret_cast<const char*>(family)) == source.family;
    // The outputs change only on a match, so a caller can preset them with a fallback. The strings
    // belong to `match`, so the path is copied before the pattern is destroyed.
    if (found) {
        file = reinterpret_cast<const char*>(path);
        index = FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex) == FcResultMatch ? faceIndex
                                                                                     : source.index;
    }
    FcPatternDestroy(match);
    return found;
}

// Keeps sizes within 1..512: 0 or a negative size becomes 1, and 2000 becomes 512.
int ClampSize(int pixelSize) {
    return std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
}

}  // namespace

struct FontLibrary::Impl {
    struct Font {
        TTF_Font* font = nullptr;
        // Clamping never yields 0, so the first Get that reaches the font sets its real size.
        int size = 0;
        int outline = 0;
        // Set even when opening fails, so a missing font is searched for and logged once, not on
        // every call.
        bool tried = false;
    };
    bool ttfReady = false;
    std::map<std::pair<FontFace, bool>, Font> fonts;
    // Keyed by face, bold, clamped size and text. Outline is left out because Measure uses outline
    // 0.
    std::map<std::tuple<FontFace, bool, int, std::string>, glm::vec2> measured;

    Impl() {
        ttfReady = TTF_Init() == 0;
        if (!ttfReady) Log::Error(std::string("Fonts: SDL_ttf failed to start: ") + TTF_GetError());
    }

    ~Impl() {
        // Fonts must be closed while SDL_ttf is still running, hence before TTF_Quit.
        for (auto& [key, f] : fonts) {
            if (f.font) TTF_CloseFont(f.font);
        }
        if (ttfReady) TTF_Quit();
    }

    // Starts from the packaged path and index, which fontconfig replaces if it finds the right
    // family; its result can be ignored because the presets survive a miss. Size 32 is only a
    // starting value, as Get sets the wanted size.
    TTF_Font* Open(FontFace face, bool bold) {
        FontSource source = SourceFor(face, bold);
        std::string file = source.fallback;
        int index = source.index;
        FindWithFontconfig(source, file, index);
        TTF_Font* font = TTF_OpenFontIndex(file.c_str(), 32, index);
        if (!font) {
            Log::Error("Fonts: cannot open " + file + " (" + source.family +
                       "): " + TTF_GetError());
            return nullptr;
        }
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
        return font;
    }

    // The font for a face at a size and outline, falling back to the Latin face (a readable
    // substitute beats empty labels) when the face's file is missing.
    TTF_Font* Get(FontFace face, bool bold, int size, int outline) {
        if (!ttfReady) return nullptr;
        Font* f = &fonts[{face, bold}];
        if (!f->tried) {
            f->tried = true;
            f->font = Open(face, bold);
        }
        // Recurses at most once, since the second call asks for Latin. That call works on Latin's
        // own entry, so the size and outline recorded there stay true to the font.
        if (!f->font && face != FontFace::Latin) return Get(FontFace::Latin, bold, size, outline);
        if (!f->font) return nullptr;
        // Changing size or outline flushes SDL_ttf's glyph cache, so only do it when needed.
        if (f->size != size) {
            TTF_SetFontSize(f->font, size);
            f->size = size;
        }
        if (f->outline != outline) {
            TTF_SetFontOutline(f->font, outline);
            f->outline = outline;
        }
        return f->font;
    }
};

FontLibrary::FontLibrary() : impl_(std::make_unique<Impl>()) {}
FontLibrary::~FontLibrary() = default;

glm::vec2 FontLibrary::Measure(const std::string& text, int pixelSize, FontFace face, bool bold) {
    pixelSize = ClampSize(pixelSize);
    auto key = std::make_tuple(face, bold, pixelSize, text);
    if (auto it = impl_->measured.find(key); it != impl_->measured.end()) return it->second;
    TTF_Font* font = impl_->Get(face, bold, pixelSize, 0);
    // This zero is not remembered, unlike the results below.
    if (!font) return glm::vec2(0);
    // Empty text keeps width 0 but still reports the height of a line.
    int w = 0, h = TTF_FontHeight(font);
    if (!text.empty() && TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) {
        Log::Warning(std::string("Fonts: cannot measure text: ") + TTF_GetError());
        w = 0;
    }
    // Clearing comes before inserting, so the new entry survives and the map never exceeds the
    // limit.
    if (impl_->measured.size() >= kMaxMeasurements) impl_->measured.clear();
    glm::vec2 size{float(w), float(h)};
    impl_->measured.emplace(std::move(key), size);
    return size;
}

// Draws the text in opaque white and keeps only the alpha channel, which is the coverage. `out` is
// written only once a surface exists, so a failed call leaves it as it was.
bool FontLibrary::Render(const std::string& text, int pixelSize, FontFace face, bool bold,
                         int outline, TextImage& out) {
    if (text.empty()) return false;
    TTF_Font* font = impl_->Get(face, bold, ClampSize(pixelSize), std::max(0, outline));
    if (!font) return false;
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface) {
        Log::Warning("Fonts: cannot draw \"" + text + "\": " + TTF_GetError());
        return false;
    }
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    const SDL_PixelFormat* format = surface->format;
    out.width = surface->w;
    out.height = surface->h;
    out.coverage.resize(size_t(out.width) * size_t(out.height));
    for (int y = 0; y < out.height; ++y) {
        // Rows are stepped by pitch, not width, because a surface may pad its rows.
        const auto* row = static_cast<const uint8_t*>(surface->pixels) + size_t(y) * surface->pitch;
        for (int x = 0; x < out.width; ++x) {
            Uint32 pixel = 0;
            // Copies four bytes per pixel, which relies on the 32-bit surface that blended
            // rendering returns.
            SDL_memcpy(&pixel, row + size_t(x) * format->BytesPerPixel, sizeof(pixel));
            // With an alpha mask of 0xFF000000 and a shift of 24, pixel 0x80FFFFFF gives coverage
            // 128.
            out.coverage[size_t(y) * out.width + x] =
                uint8_t((pixel & format->Amask) >> format->Ashift);
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return true;
}

FontMetrics FontLibrary::Metrics(int pixelSize, FontFace face, bool bold) {
    TTF_Font* font = impl_->Get(face, bold, ClampSize(pixelSize), 0);
    if (!font) return {};
    FontMetrics m;
    m.lineHeight = float(TTF_FontHeight(font));
    m.ascent = float(TTF_FontAscent(font));
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    // The top of an H above the baseline stands for the height of capitals. If the glyph cannot be
    // measured, 0.7 of the ascent is used: an ascent of 20 gives 14.
    m.capHeight = TTF_GlyphMetrics32(font, 'H', &minX, &maxX, &minY, &maxY, &advance) == 0
                      ? float(maxY)
                      : 0.7f * m.ascent;
    return m;
}

}  // namespace platform
