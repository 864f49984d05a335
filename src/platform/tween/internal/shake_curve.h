#pragma once

#include <array>
#include <cstdint>

namespace platform {

/// The offset of a shake at `progress` in [0,1]. The shake passes through `vibrato` random
/// offsets, each on the other side of the rest position from the one before on every axis, and
/// moves in straight lines between them. Their size shrinks linearly to zero, and the offset is
/// zero at both ends. Every axis stays within its `strength`. The offsets depend only on
/// `seed`, so a shake can be evaluated for any progress without storing its points.
std::array<float, 3> ShakeOffset(uint32_t seed, const std::array<float, 3>& strength, int vibrato,
                                 float progress);

}  // namespace platform
