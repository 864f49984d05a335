#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/render/render_frame.h"

namespace platform {

/// One corner of a UI triangle: its position in pixels and where it lies across the whole
/// rectangle (0..1 from the top-left corner), which drives rounded corners and sprite sampling.
struct UiVertex {
    glm::vec2 position;
    glm::vec2 local;
};

/// Appends triangles covering the filled part of `rect`: its left `fill` share, or with
/// `radial` a clockwise pie from 12 o'clock sweeping `fill` of a full turn. The pie's angles
/// are true screen angles, so on a wide rectangle a quarter turn still ends at 3 o'clock.
/// Fill is clamped to 0..1; an empty rectangle or fill adds nothing.
void AppendUiQuadGeometry(const UiRect& rect, float fill, bool radial, std::vector<UiVertex>& out);

}  // namespace platform
