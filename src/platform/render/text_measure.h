#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/render_frame.h"

namespace platform {

/// How the renderer lays a UI text out in its rectangle: the pixel size it settles on (text
/// that is too wide shrinks, wrapping text first breaks into lines), the lines, and whether
/// the result fits. Text that does not fit even at the smallest size the renderer allows is
/// cut to its rectangle when drawn.
struct TextFit {
    int requestedPixelSize = 0;
    int pixelSize = 0;
    std::vector<std::string> lines;
    float lineHeight = 0;
    /// The widest line and the height of all lines, in pixels.
    glm::vec2 size{0};
    bool fits = true;
};

/// Measures UI texts exactly as the renderer fits them, with the same fonts, and without GL:
/// tests use it to find texts too long for their boxes.
class TextMeasure {
  public:
    TextMeasure();
    ~TextMeasure();
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;

    /// `text.rect` and `text.pixelSize` in window pixels; `uiScale` is the renderer's
    /// drawable pixels per window pixel.
    TextFit Fit(const UiTextDraw& text, float uiScale = 1.0f);
    /// The width of one line of text in pixels; zero when no font could be opened.
    float Width(const std::string& text, int pixelSize, FontFace face, bool bold);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
