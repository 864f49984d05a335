#pragma once

#include <optional>
#include <vector>

#include "platform/render/render_frame.h"

namespace platform {

/// Where widgets put their draw items. Widgets work in screen pixels with a bottom-left origin;
/// this turns their rectangles into window pixels with a top-left origin and leaves out items
/// that would be invisible.
class UiDrawList {
  public:
    UiDrawList(std::vector<UiDraw>& out, float screenHeight) : out_(out), height_(screenHeight) {}

    /// A bottom-left screen rectangle as a top-left window rectangle.
    UiRect ToWindow(const UiRect& screen) const {
        return {screen.x, height_ - screen.y - screen.h, screen.w, screen.h};
    }

    /// Cuts the items added from now on to a screen rectangle (bottom-left origin), or no longer.
    void SetClip(std::optional<UiRect> screenClip) { clip_ = screenClip; }

    /// Scales the items added from now on by `scale` around a screen point, on top of the
    /// scaling already set (a pressed button with everything on it). Returns the previous
    /// scaling, for RestoreScale. Clip rectangles are not scaled.
    struct Scaling {
        glm::vec2 offset{0};
        float scale = 1;
    };
    Scaling ScaleAround(glm::vec2 screenCentre, float scale);
    void RestoreScale(Scaling previous) { scaling_ = previous; }

    /// `quad.rect` is in screen pixels (bottom-left origin). Fully transparent quads are not
    /// drawn.
    void AddQuad(UiQuadDraw quad);
    /// `text.rect` is in screen pixels (bottom-left origin). Empty text, or text whose glyphs and
    /// outline are both fully transparent, is not drawn.
    void AddText(UiTextDraw text);

  private:
    std::optional<UiRect> WindowClip() const {
        return clip_ ? std::optional<UiRect>(ToWindow(*clip_)) : std::nullopt;
    }

    std::vector<UiDraw>& out_;
    float height_;
    UiRect Scaled(const UiRect& screen) const;

    std::optional<UiRect> clip_;
    // screen point p is drawn at offset + scale * p
    Scaling scaling_;
};

}  // namespace platform
