/*
 * Keeps what is held on keys, d-pad and stick, and derives a single aim from it. Each change notes
 * the old aim, updates the state and lets Changed compare, so callers get a value only when the
 * result differs.
 */
#include "platform/window/internal/play_controls.h"

#include <algorithm>
#include <cmath>

namespace platform {

std::optional<float> PlayControls::Set(Held which, bool down) {
    const float before = Aim();
    switch (which) {
        case Held::KeyLeft:
            keyLeft_ = down;
            break;
        case Held::KeyRight:
            keyRight_ = down;
            break;
        case Held::PadLeft:
            padLeft_ = down;
            break;
        case Held::PadRight:
            padRight_ = down;
            break;
    }
    return Changed(before);
}

std::optional<float> PlayControls::SetStick(float x) {
    const float before = Aim();
    // A lean that is not a number counts as centred. A lean of 0.625 gives (0.625 - 0.25) / 0.75 =
    // 0.5.
    const float lean = std::isfinite(x) ? std::clamp(x, -1.0f, 1.0f) : 0.0f;
    // past the dead zone the aim grows from 0 again, so a light lean aims slowly
    stick_ = std::fabs(lean) < kStickDeadZone
                 ? 0.0f
                 : std::copysign((std::fabs(lean) - kStickDeadZone) / (1 - kStickDeadZone), lean);
    return Changed(before);
}

std::optional<float> PlayControls::Reset() {
    const float before = Aim();
    keyLeft_ = keyRight_ = padLeft_ = padRight_ = false;
    stick_ = 0;
    return Changed(before);
}

float PlayControls::Aim() const {
    // Left and right together cancel out; a key and the d-pad on one side count once.
    const float held = float((keyRight_ || padRight_) - (keyLeft_ || padLeft_));
    return std::clamp(held + stick_, -1.0f, 1.0f);
}

std::optional<float> PlayControls::Changed(float before) const {
    const float now = Aim();
    if (now == before) return std::nullopt;
    return now;
}

}  // namespace platform
