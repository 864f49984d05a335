#pragma once

#include <array>
#include <vector>

#include "platform/render/render_frame.h"

namespace platform {

/// How much of the sky each face of the cube `boxes[index]` loses to the cubes beside it,
/// 0 (open) to kMaxFaceOcclusion, in the order +x, -x, +y, -y, +z, -z of the box's own axes:
/// a face close to and facing another cube's side is darker the nearer and the more the two
/// overlap. Only boxes that cast shadows (cubes) are neighbours; the board has its blob.
std::array<float, 6> FaceOcclusion(const std::vector<BoxDraw>& boxes, size_t index);

inline constexpr float kMaxFaceOcclusion = 0.45f;

}  // namespace platform
