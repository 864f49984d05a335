#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/render/internal/font_library.h"
#include "platform/render/render_frame.h"
#include "platform/render/text_measure.h"

namespace platform {

/// Text shrinks to fit its rectangle down to this share of its size (and never below
/// kMinTextPixels); past that it is clipped, as smaller would not be readable anyway.
inline constexpr float kMinTextShrink = 0.35f;
inline constexpr int kMinTextPixels = 6;
inline constexpr int kMaxTextPixels = 512;

/// Greedy line breaking: as many pieces on a line as `measureWidth` lets fit in `maxWidth`.
/// Lines break where Unicode's line-breaking rules allow (ICU), with the CJK rules for the
/// face's script: Japanese between phrases, Korean at spaces; spaces at a break are dropped.
/// A piece wider than a line stands alone.
std::vector<std::string> WrapText(const std::string& text, float maxWidth,
                                  const std::function<float(const std::string&)>& measureWidth,
                                  FontFace face = FontFace::Latin);

/// The size, lines and fit of `t` in its rectangle, scaled by `scale` (drawable pixels per
/// window pixel); what the UI pass draws.
TextFit FitText(FontLibrary& fonts, const UiTextDraw& t, float scale);

}  // namespace platform
