#include "platform/tween/internal/punch_curve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

std::array<float, 3> PunchOffset(const std::array<float, 3>& punch, int vibrato, float elasticity,
                                 float progress) {
    vibrato = std::max(vibrato, 0);
    elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    progress = std::clamp(progress, 0.0f, 1.0f);
    // One half wave for the push itself and one for every further swing.
    const float halfWaves = static_cast<float>(vibrato + 1);
    float swing = (1.0f - progress) * std::sin(std::numbers::pi_v<float> * halfWaves * progress);
    if (swing < 0.0f) swing *= elasticity;
    return {punch[0] * swing, punch[1] * swing, punch[2] * swing};
}

}  // namespace platform
