#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/render_frame.h"

namespace platform {

/// A line of text rasterised as coverage (0..255), one byte a pixel, top row first.
struct TextImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage;
};

/// Vertical measures of a font at one pixel size, in pixels.
struct FontMetrics {
    float lineHeight = 0;  // the height of a rendered text image
    float ascent = 0;      // from the image's top to the baseline
    float capHeight = 0;   // of capitals and digits, above the baseline
};

/// The game's fonts (Noto Sans for Latin, Noto Sans CJK for Japanese and Korean, Noto Sans
/// Arabic for shaped Arabic), found
/// through fontconfig and opened on first use. Internal to the renderer; needs no GL.
class FontLibrary {
  public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    /// Width and line height of `text` in pixels; zero when no font could be opened.
    glm::vec2 Measure(const std::string& text, int pixelSize, FontFace face, bool bold);

    /// Rasterises `text`, its glyphs grown by `outline` pixels when above zero. False (and a
    /// log line) when the text cannot be drawn.
    bool Render(const std::string& text, int pixelSize, FontFace face, bool bold, int outline,
                TextImage& out);

    FontMetrics Metrics(int pixelSize, FontFace face, bool bold);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
