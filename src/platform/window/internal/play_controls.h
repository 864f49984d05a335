#pragma once

#include <optional>

namespace platform {

/// The aim of the keyboard and of a game controller, from what is held: the left and right
/// keys (arrows or A/D), the d-pad, and the left stick. Held keys and d-pad buttons aim at
/// full speed; the stick aims as far as it leans, past a dead zone that keeps a resting
/// stick still.
class PlayControls {
  public:
    enum class Held { KeyLeft, KeyRight, PadLeft, PadRight };
    static constexpr float kStickDeadZone = 0.25f;

    /// A key or d-pad button went down or up: the new aim when it changed.
    std::optional<float> Set(Held which, bool down);
    /// The stick's x, -1 (left) to 1 (right): the new aim when it changed.
    std::optional<float> SetStick(float x);
    /// Everything let go (the window lost the focus, the controller went away).
    std::optional<float> Reset();
    float Aim() const;

  private:
    std::optional<float> Changed(float before) const;

    bool keyLeft_ = false, keyRight_ = false, padLeft_ = false, padRight_ = false;
    float stick_ = 0;
};

}  // namespace platform
