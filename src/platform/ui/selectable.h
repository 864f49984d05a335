#pragma once

#include "platform/ui/panel.h"

namespace platform {

/// The base of the widgets the player operates (buttons, input fields, dropdowns): a panel
/// background that looks pressed while held and greyed out while not interactable. The
/// tints multiply the background colour only, not the children.
class Selectable : public Panel {
  public:
    /// A widget that is not interactable still blocks presses but does nothing with them.
    bool interactable = true;
    glm::vec4 pressedTint{0.78f, 0.78f, 0.78f, 1};
    glm::vec4 disabledTint{0.78f, 0.78f, 0.78f, 0.5f};
    /// Shrinks how the widget and its children are drawn, around its centre, without moving
    /// the area that takes presses: the press animation drives it, and a press near the edge
    /// still lands where the player saw the widget.
    float pressScale = 1;
    float DrawScale() const override { return pressScale; }

    /// Held down by the pointer, with the pointer still over it.
    bool Pressed() const { return pressed_; }
    /// Shown and interactable: the player can use it now.
    bool Usable() const { return interactable && Shown(); }

  protected:
    void AppendOwnDraws(UiDrawList& list) const override;
    /// The background colour for the current state.
    glm::vec4 StateColor() const;

  private:
    friend class Canvas;
    bool pressed_ = false;
};

}  // namespace platform
