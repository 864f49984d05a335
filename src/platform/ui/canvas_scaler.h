#pragma once

#include <glm/glm.hpp>

namespace platform {

/// How reference pixels become screen pixels. The interface is designed for
/// `referenceResolution`; on other screens it is scaled by a factor between the width ratio
/// (match 0) and the height ratio (match 1), blended in log space so that a screen twice as
/// wide and half as high keeps scale 1 at match 0.5.
struct CanvasScaler {
    glm::vec2 referenceResolution{1080, 1920};
    /// 0 matches the width, 1 the height; values outside are clamped.
    float matchWidthOrHeight = 0;

    /// Screen pixels per reference pixel. A damaged reference resolution or match value, or a
    /// screen of no size, is logged and replaced by a sane value.
    float ScaleFactor(int screenWidth, int screenHeight) const;

  private:
    // A warning for every frame of a minimised window would flood the log: each damaged
    // setting is reported once per scaler.
    mutable bool warnedReference_ = false;
    mutable bool warnedMatch_ = false;
    mutable bool warnedScreen_ = false;
};

}  // namespace platform
