/*
 * Turns tween progress into an eased value. Evaluate settles NaN, the ends and anything outside
 * them itself, and passes only progress strictly between 0 and 1 to Interior, which picks the
 * tweeny curve through Run. An unknown ease is therefore logged only between the ends; at the ends
 * it gives 0 or 1 like the others.
 */
#include "platform/tween/ease.h"

#include <cmath>
#include <cstdint>
#include <string>

#include <tweeny/tweeny.h>

#include "platform/log/log.h"

namespace platform {
namespace {

// A template because tweeny gives each curve its own type, with no common base to pass by.
template <typename Curve>
float Run(const Curve& curve, float t) {
    return curve.run(t, 0.0f, 1.0f);
}

// Only the interior of the curve comes from tweeny: its float arithmetic does not land exactly
// on 1 at the end for every curve, and callers rely on exact end points.
float Interior(Ease ease, float t) {
    using E = tweeny::easing;
    switch (ease) {
        case Ease::Default:
            return Run(E::quadraticOut, t);
        case Ease::Linear:
            return Run(E::linear, t);
        case Ease::InQuad:
            return Run(E::quadraticIn, t);
        case Ease::OutQuad:
            return Run(E::quadraticOut, t);
        case Ease::InOutQuad:
            return Run(E::quadraticInOut, t);
        case Ease::InCubic:
            return Run(E::cubicIn, t);
        case Ease::OutCubic:
            return Run(E::cubicOut, t);
        case Ease::InOutCubic:
            return Run(E::cubicInOut, t);
        case Ease::InQuart:
            return Run(E::quarticIn, t);
        case Ease::OutQuart:
            return Run(E::quarticOut, t);
        case Ease::InOutQuart:
            return Run(E::quarticInOut, t);
        case Ease::OutBack:
            return Run(E::backOut, t);
        case Ease::InBack:
            return Run(E::backIn, t);
        case Ease::OutBounce:
            return Run(E::bounceOut, t);
        case Ease::InBounce:
            return Run(E::bounceIn, t);
        case Ease::OutElastic:
            return Run(E::elasticOut, t);
        case Ease::InOutSine:
            return Run(E::sinusoidalInOut, t);
        case Ease::OutSine:
            return Run(E::sinusoidalOut, t);
    }
    Log::Warning("Unknown ease " + std::to_string(static_cast<int>(ease)) +
                 "; using the default out-quad");
    return Run(E::quadraticOut, t);
}

}  // namespace

// Relies on Default being the first enumerator and OutSine the last; an ease added outside that
// range would be reported as unknown.
bool IsKnown(Ease ease) {
    const int value = static_cast<int>(ease);
    return value >= static_cast<int>(Ease::Default) && value <= static_cast<int>(Ease::OutSine);
}

float Evaluate(Ease ease, float t) {
    // Has to come first: NaN compares false with both bounds below and would reach the curve.
    if (std::isnan(t)) {
        Log::Warning("Ease progress is NaN; using 0");
        return 0.0f;
    }
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    return Interior(ease, t);
}

}  // namespace platform
