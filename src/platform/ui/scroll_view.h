#pragma once

#include "platform/ui/panel.h"

namespace platform {

/// A viewport over content taller than itself. Its children are the content, laid out in the
/// viewport's rectangle and moved up by the scroll offset; give them top anchors so offset 0
/// shows the top of the content. Dragging the pointer up over it scrolls down the content.
/// Children wholly outside the viewport are neither drawn nor pressable; a child that lies
/// partly inside is drawn whole (only its visible part takes presses). The background is
/// transparent unless a colour is given.
class ScrollView : public Panel {
  public:
    ScrollView() { color = {0, 0, 0, 0}; }

    /// The height of all the content, in reference pixels.
    float contentHeight = 0;

    const char* Kind() const override { return "ScrollView"; }

    /// How far the content is moved up, in reference pixels: 0 (top) to MaxScrollOffset().
    float ScrollOffset() const { return offset_; }
    /// The content height beyond the viewport's, as of the last layout.
    float MaxScrollOffset() const;
    /// Sets the offset, kept between 0 and MaxScrollOffset().
    void SetScrollOffset(float offset);
    void ScrollBy(float delta) { SetScrollOffset(offset_ + delta); }

  protected:
    glm::vec2 ContentShift() const override { return {0, offset_}; }
    bool ClipsChildren() const override { return true; }
    /// The content or the viewport may have changed size: keeps the offset in range.
    void OnLaidOut() override { SetScrollOffset(offset_); }

  private:
    float offset_ = 0;
};

}  // namespace platform
