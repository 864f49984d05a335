#include "ui/how_to_hand.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/scene.h"

namespace {

constexpr float kSwing = 170;  // how far to each side the drag goes
constexpr float kPressedScale = 0.84f;
constexpr float kFlight = 150;  // how far the let-go cube flies

// Where `t` lies between `from` and `to`, 0..1.
float Between(float t, float from, float to) {
    return std::clamp((t - from) / (to - from), 0.0f, 1.0f);
}

float Smooth(float u) {
    return u * u * (3 - 2 * u);
}

}  // namespace

HowToHand::Pose HowToHand::PoseAt(float t) {
    t = std::fmod(t, kLoopSeconds);
    if (t < 0) t += kLoopSeconds;
    Pose p;
    // in at the left, press, drag to the right, let go, the cube flies, out
    const float appear = Between(t, 0.0f, 0.25f);
    const float press = Between(t, 0.3f, 0.42f);
    const float drag = Smooth(Between(t, 0.45f, 1.35f));
    const float release = Between(t, 1.4f, 1.52f);
    const float flight = Between(t, 1.45f, 1.9f);
    const float fade = Between(t, 1.9f, 2.2f);
    p.x = -kSwing + 2 * kSwing * drag;
    p.handScale = 1 - (1 - kPressedScale) * (press - release);
    p.handAlpha = appear * (1 - fade);
    p.cubeY = kFlight * flight * flight;
    p.cubeAlpha = std::min(appear, 1 - flight);
    return p;
}

void HowToHand::Update() {
    if (!screen || !hand || !screen->Shown()) {
        t_ = 0;  // every opening starts the loop from the beginning
        return;
    }
    t_ = std::fmod(t_ + scene().time.unscaledDeltaTime, kLoopSeconds);
    const Pose p = PoseAt(t_);
    hand->anchoredPosition.x = p.x;
    hand->localScale = {p.handScale, p.handScale};
    hand->alpha = p.handAlpha;
    if (cube) {
        cube->anchoredPosition = {p.x, p.cubeY};
        cube->alpha = p.cubeAlpha;
    }
}
