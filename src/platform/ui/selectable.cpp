/*
 * Picks the background tint, a disabled widget's tint winning over the pressed one, and draws just
 * the background.
 */
#include "platform/ui/selectable.h"

namespace platform {

glm::vec4 Selectable::StateColor() const {
    if (!interactable) return color * disabledTint;
    if (pressed_) return color * pressedTint;
    return color;
}

void Selectable::AppendOwnDraws(UiDrawList& list) const {
    AppendBackground(list, StateColor());
}

}  // namespace platform
