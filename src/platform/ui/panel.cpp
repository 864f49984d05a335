/*
 * Emits a panel's background as one quad. AppendBackground takes the tint as a parameter, so a
 * derived class can draw the same shape in another colour.
 */
#include "platform/ui/panel.h"

#include <cmath>

#include "platform/ui/ui_draw_list.h"

namespace platform {

void Panel::AppendOwnDraws(UiDrawList& list) const {
    AppendBackground(list, color);
}

void Panel::AppendBackground(UiDrawList& list, glm::vec4 tint) const {
    UiQuadDraw quad;
    quad.rect = Laid().screen;
    quad.color = Sane(tint, glm::vec4{1}, "color");
    quad.color.a *= Laid().alpha;
    const float radius = Sane(cornerRadius, 0, "cornerRadius");
    // One radius serves both axes, so it follows the vertical scale.
    quad.cornerRadius = std::fmax(0.0f, radius) * std::fabs(Laid().pixelScale.y);
    quad.sprite = sprite;
    list.AddQuad(std::move(quad));
}

}  // namespace platform
