/*
 * Collects quads and texts for drawing, applying the current scaling and the window mapping to
 * each rectangle and attaching the clip as it is added. ScaleAround nests scalings and returns the
 * previous one, so a caller can put it back after drawing a subtree.
 */
#include "platform/ui/ui_draw_list.h"

#include <utility>

namespace platform {

UiDrawList::Scaling UiDrawList::ScaleAround(glm::vec2 screenCentre, float scale) {
    const Scaling previous = scaling_;
    // p -> c + s (p - c), applied before the scaling already set
    scaling_.offset += scaling_.scale * (1 - scale) * screenCentre;
    // Multiplied after the offset, which needs the outer scale. Halving around 100 from the
    // identity gives offset 50 and scale 0.5, so 100 stays put and 200 maps to 150.
    scaling_.scale *= scale;
    return previous;
}

UiRect UiDrawList::Scaled(const UiRect& screen) const {
    if (scaling_.scale == 1 && scaling_.offset == glm::vec2(0)) return screen;
    const float s = scaling_.scale;
    return {scaling_.offset.x + s * screen.x, scaling_.offset.y + s * screen.y, s * screen.w,
            s * screen.h};
}

void UiDrawList::AddQuad(UiQuadDraw quad) {
    // Written as a negation so that a NaN alpha is dropped as well.
    if (!(quad.color.a > 0)) return;
    quad.rect = ToWindow(Scaled(quad.rect));
    quad.cornerRadius *= scaling_.scale;
    quad.clip = WindowClip();
    out_.push_back(UiDraw{std::move(quad)});
}

void UiDrawList::AddText(UiTextDraw text) {
    if (text.text.empty() || !(text.color.a > 0 || text.outlineColor.a > 0)) return;
    text.rect = ToWindow(Scaled(text.rect));
    text.pixelSize *= scaling_.scale;
    text.clip = WindowClip();
    out_.push_back(UiDraw{std::move(text)});
}

}  // namespace platform
