#pragma once

#include <array>

namespace platform {

/// The offset of a punch at `progress` in [0,1]: a push along `punch` that springs back and
/// forth `vibrato` more times, shrinking to zero at the end. `elasticity` in [0,1] scales the
/// swings behind the rest position (0: the punch never goes behind where it started).
std::array<float, 3> PunchOffset(const std::array<float, 3>& punch, int vibrato, float elasticity,
                                 float progress);

}  // namespace platform
