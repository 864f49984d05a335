#include "platform/tween/internal/shake_curve.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// A stateless mix of the seed, point and axis: enough to look random, and no per-shake storage.
uint32_t Hash(uint32_t seed, uint32_t point, uint32_t axis) {
    uint32_t h = seed ^ (point * 0x9e3779b9u) ^ (axis * 0x85ebca6bu);
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

float Unit(uint32_t h) {
    return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

// Points 0 and vibrato + 1 are the rest position; the ones between are the random offsets.
float PointOnAxis(uint32_t seed, float strength, int vibrato, int point, uint32_t axis) {
    if (point <= 0 || point > vibrato) return 0.0f;
    const float decay = 1.0f - static_cast<float>(point) / static_cast<float>(vibrato + 1);
    // Never less than 40 % of the allowed size, so no step of the shake looks like a stall.
    const float size = 0.4f + 0.6f * Unit(Hash(seed, static_cast<uint32_t>(point), axis));
    const bool flip = ((static_cast<uint32_t>(point) + (Hash(seed, 0, axis) & 1u)) & 1u) != 0;
    return (flip ? -1.0f : 1.0f) * strength * decay * size;
}

}  // namespace

std::array<float, 3> ShakeOffset(uint32_t seed, const std::array<float, 3>& strength, int vibrato,
                                 float progress) {
    vibrato = std::max(vibrato, 1);
    progress = std::clamp(progress, 0.0f, 1.0f);
    const float segments = static_cast<float>(vibrato + 1);
    const float position = progress * segments;
    const int point = std::min(static_cast<int>(position), vibrato);
    const float along = position - static_cast<float>(point);
    std::array<float, 3> offset{};
    for (uint32_t axis = 0; axis < 3; ++axis) {
        const float a = PointOnAxis(seed, strength[axis], vibrato, point, axis);
        const float b = PointOnAxis(seed, strength[axis], vibrato, point + 1, axis);
        offset[axis] = a + (b - a) * along;
    }
    return offset;
}

}  // namespace platform
