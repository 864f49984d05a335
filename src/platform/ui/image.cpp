/*
 * Turns an image's laid-out rectangle, tint, sprite and fill settings into one quad; without a
 * fill method the quad keeps its default fill and fillAmount is not read.
 */
#include "platform/ui/image.h"

#include <algorithm>

#include "platform/ui/ui_draw_list.h"

namespace platform {

void Image::AppendOwnDraws(UiDrawList& list) const {
    UiQuadDraw quad;
    quad.rect = Laid().screen;
    quad.color = Sane(color, glm::vec4{1}, "color");
    quad.color.a *= Laid().alpha;
    quad.sprite = sprite;
    if (fillMethod != FillMethod::None) {
        quad.fill = std::clamp(Sane(fillAmount, 1, "fillAmount"), 0.0f, 1.0f);
        quad.radialFill = fillMethod == FillMethod::Radial360;
    }
    list.AddQuad(std::move(quad));
}

}  // namespace platform
