#pragma once

#include <string>

#include "platform/ui/widget.h"

namespace platform {

/// A filled rectangle of `color` (optionally a sprite tinted by it). A fully transparent panel
/// draws nothing but still groups its children and, while `raycastTarget` is set, still stops
/// presses from reaching what lies below it (a modal backdrop).
class Panel : public Widget {
  public:
    Panel() { raycastTarget = true; }

    float cornerRadius = 0;  // reference pixels
    /// Optional PNG path; empty draws a solid rectangle.
    std::string sprite;

    const char* Kind() const override { return "Panel"; }

  protected:
    void AppendOwnDraws(UiDrawList& list) const override;
    /// The background quad in `tint` (before the group alpha), at this widget's rectangle.
    void AppendBackground(UiDrawList& list, glm::vec4 tint) const;
};

}  // namespace platform
