#pragma once

namespace platform {

/// The easing curves a tween can follow. `Default` is out-quad: it starts fast and settles
/// gently, which reads well for the short UI and board moves most of our tweens are, and it
/// never overshoots, so a tween without an explicit ease cannot push a cube through a wall.
enum class Ease {
    Default,
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    OutBack,
    InBack,
    OutBounce,
    InBounce,
    OutElastic,
    InOutSine,
    OutSine,
};

/// The eased value for progress `t` in [0,1]. The ends are exact for every ease:
/// Evaluate(e, 0) == 0 and Evaluate(e, 1) == 1. Progress below 0 or above 1 is clamped; a NaN
/// progress is logged and gives 0; an unknown ease is logged and follows `Default`.
float Evaluate(Ease ease, float t);

/// False for a value outside the enum, as damaged saved data or a bad cast can produce.
bool IsKnown(Ease ease);

}  // namespace platform
