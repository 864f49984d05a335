#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/render/render_frame.h"

namespace platform {

/// One corner of a ribbon triangle. `across` runs from -1 at one edge to +1 at the other so the
/// shader can soften the edges.
struct RibbonVertex {
    glm::vec3 position;
    glm::vec4 color;
    float across;
};

/// Appends a line as two triangles lying flat in the horizontal plane through it (the aiming
/// line on the board). Zero-length, vertical or zero-width lines add nothing.
void AppendLineRibbon(const LineDraw& line, std::vector<RibbonVertex>& out);

/// Appends a trail as a strip of triangles that turns its face to `cameraPosition`. Along the
/// trail (by distance travelled) the alpha rises from 0 at the oldest point to the trail's
/// alpha at the newest, and the width tapers from 35 % to the full width.
void AppendTrailRibbon(const TrailDraw& trail, glm::vec3 cameraPosition,
                       std::vector<RibbonVertex>& out);

}  // namespace platform
