#pragma once

#include <string>

#include "platform/ui/widget.h"

namespace platform {

/// A sprite (or a solid rectangle when `sprite` is empty) tinted by `color`, optionally only
/// partly drawn: a gauge filling left to right, or a clockwise pie from 12 o'clock.
class Image : public Widget {
  public:
    enum class FillMethod { None, Horizontal, Radial360 };

    Image() { raycastTarget = true; }

    std::string sprite;
    FillMethod fillMethod = FillMethod::None;
    /// 0..1; only used with a fill method. Values outside are clamped.
    float fillAmount = 1;

    const char* Kind() const override { return "Image"; }

  protected:
    void AppendOwnDraws(UiDrawList& list) const override;
};

}  // namespace platform
