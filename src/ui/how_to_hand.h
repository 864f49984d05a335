#pragma once

#include "platform/scene/component.h"
#include "platform/ui/widget.h"

/// The how-to's moving hand: while its screen is open, a hand presses on a small cube, drags it
/// sideways and lets go, and the cube flies off; then it starts again. It runs on real time,
/// since the screen freezes the game, and only moves what it draws.
class HowToHand : public platform::Component {
  public:
    /// Set in the scene.
    platform::Widget* screen = nullptr;
    platform::Widget* hand = nullptr;
    platform::Widget* cube = nullptr;

    /// One moment of the loop, in reference pixels from the hand's rest point.
    struct Pose {
        float x = 0;
        float handScale = 1;
        float handAlpha = 1;
        float cubeY = 0;
        float cubeAlpha = 1;
    };
    static constexpr float kLoopSeconds = 2.4f;
    /// The pose `t` seconds into the loop (any t: it wraps).
    static Pose PoseAt(float t);

    void Update() override;

  private:
    float t_ = 0;
};
