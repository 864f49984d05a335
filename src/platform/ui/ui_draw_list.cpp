/*
 * Converts visible items to window pixels and stores the current clip with each, so a later
 * SetClip leaves them alone.
 */
#include "platform/ui/ui_draw_list.h"

#include <utility>

namespace platform {

void UiDrawList::AddQuad(UiQuadDraw quad) {
    // Negated so that a NaN alpha is dropped too.
    if (!(quad.color.a > 0)) return;
    quad.rect = ToWindow(quad.rect);
    quad.clip = WindowClip();
    out_.push_back(UiDraw{std::move(quad)});
}

void UiDrawList::AddText(UiTextDraw text) {
    if (text.text.empty() || !(text.color.a > 0 || text.outlineColor.a > 0)) return;
    text.rect = ToWindow(text.rect);
    text.clip = WindowClip();
    out_.push_back(UiDraw{std::move(text)});
}

}  // namespace platform
