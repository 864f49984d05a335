#pragma once

#include <cstdint>
#include <optional>

#include "platform/window/window_event.h"

namespace platform {

/// One raw pointer report, before filtering. The window fills these from its mouse and touch
/// events so that the rules below can be tested without a window.
struct PointerInput {
    enum class Source { Mouse, Touch };
    enum class Phase { Down, Move, Up };
    Source source = Source::Mouse;
    Phase phase = Phase::Down;
    int64_t id = 0;             // finger id for touch; ignored for the mouse
    float x = 0, y = 0;         // window pixels, origin top left
    bool primaryButton = true;  // for mouse presses: only the left button counts
    bool synthesized = false;   // a mouse event the system made from a touch, or the reverse
};

/// Turns mouse and touch into the game's one pointer: the first finger down (or the left
/// mouse button) owns it until it lifts; other fingers, other buttons, hovering and the
/// system's mouse-from-touch copies are ignored.
class PointerFilter {
  public:
    std::optional<WindowEvent> Feed(const PointerInput& input);
    /// Forgets the pointer (the window lost focus: its release may never arrive).
    void Reset() { held_ = false; }
    bool Held() const { return held_; }

  private:
    bool Owns(const PointerInput& input) const;

    bool held_ = false;
    PointerInput::Source source_ = PointerInput::Source::Mouse;
    int64_t id_ = 0;
};

}  // namespace platform
