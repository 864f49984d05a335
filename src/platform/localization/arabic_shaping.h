#pragma once

#include <string>

namespace platform {

struct ArabicShapingOptions {
    /// Keeps the short vowel marks (harakat); off drops them, as small labels read better.
    bool diacritics = false;
    /// Writes the digits 0-9 as Eastern Arabic digits.
    bool easternArabicDigits = false;
};

/// Arabic text (UTF-8, in reading order) made ready for a renderer that lays glyphs out left
/// to right without a bidi or joining stage of its own: letters take their joined
/// (presentation) forms, lam-alef becomes its ligature, and the line is put in display order,
/// right-to-left runs reversed and numbers and Latin words kept reading forwards. Text with no
/// right-to-left letters comes back unchanged; bytes that are not UTF-8 come back as they were
/// (logged).
std::string ShapeArabic(const std::string& text, ArabicShapingOptions options = {});

}  // namespace platform
