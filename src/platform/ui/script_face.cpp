/*
 * Chooses a font face by scanning the text for scripts the wanted face may lack. Each UTF-8
 * character is decoded to its code point and sorted into a script by range. Hangul outranks
 * Japanese, which outranks Arabic.
 */
#include "platform/ui/script_face.h"

#include "platform/ui/utf8_text.h"

namespace platform {

namespace {

enum class Script { Other, Hangul, Japanese, Arabic };

// Expects one whole character of 1 to 4 bytes. The lead byte's marker bits are masked off and each
// further byte adds six bits: E3 81 82 gives 0x3000 | 0x40 | 0x02 = U+3042.
char32_t Decode(std::string_view c) {
    const auto b = [&](std::size_t i) { return char32_t(static_cast<unsigned char>(c[i])); };
    switch (c.size()) {
        case 1:
            return b(0);
        case 2:
            return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
        case 3:
            return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
        default:
            return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
    }
}

Script ScriptOf(char32_t c) {
    if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) ||
        (c >= 0xAC00 && c <= 0xD7AF))
        return Script::Hangul;
    // CJK punctuation, kana, ideographs (with extension A) and full-width forms
    if ((c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) ||
        (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF))
        return Script::Japanese;
    if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F)) return Script::Arabic;
    return Script::Other;
}

}  // namespace

FontFace FaceForText(std::string_view text, FontFace wanted) {
    // Either CJK face is kept whatever the text holds.
    const bool cjkFace = wanted == FontFace::Japanese || wanted == FontFace::Korean;
    bool japanese = false, arabic = false;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = Utf8CharLength(text.substr(i));
        if (n == 0) {  // not UTF-8 from here on: leave the rest to the renderer's own handling
            break;
        }
        const Script s = ScriptOf(Decode(text.substr(i, n)));
        i += n;
        // Hangul settles the answer at once, even after Japanese characters; the other scripts
        // must wait for the end in case Hangul follows.
        if (s == Script::Hangul && !cjkFace) return FontFace::Korean;
        japanese |= s == Script::Japanese;
        arabic |= s == Script::Arabic;
    }
    if (japanese && !cjkFace) return FontFace::Japanese;
    // Arabic replaces only the Latin face.
    if (arabic && wanted == FontFace::Latin) return FontFace::Arabic;
    return wanted;
}

}  // namespace platform
