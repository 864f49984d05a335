/*
 * Measures UI text without the renderer by passing its own FontLibrary to FitText, the function
 * the UI pass also calls, so both follow the same fitting rules.
 */
#include "platform/render/text_measure.h"

#include "platform/render/internal/font_library.h"
#include "platform/render/internal/text_layout.h"

namespace platform {

struct TextMeasure::Impl {
    FontLibrary fonts;
};

TextMeasure::TextMeasure() : impl_(std::make_unique<Impl>()) {}
TextMeasure::~TextMeasure() = default;

TextFit TextMeasure::Fit(const UiTextDraw& text, float uiScale) {
    return FitText(impl_->fonts, text, uiScale);
}

float TextMeasure::Width(const std::string& text, int pixelSize, FontFace face, bool bold) {
    return impl_->fonts.Measure(text, pixelSize, face, bold).x;
}

}  // namespace platform
