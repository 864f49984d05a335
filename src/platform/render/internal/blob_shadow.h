#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/render/render_frame.h"

namespace platform {

/// One corner of a blob shadow quad. `offset` runs from -1 to 1 across the blob (the shader
/// turns it into a soft round falloff); `opacity` is the blob's darkness at its centre.
struct BlobVertex {
    glm::vec3 position;
    glm::vec2 offset;
    float opacity;
};

/// Appends a soft shadow quad for every box that casts one, lying on the top of the highest
/// receiving box (one with `castShadow` off) below the caster's centre, nudged along the light
/// and clipped to that top. The higher a box floats, the larger and fainter its blob. A box
/// with nothing under it casts nothing.
/// With `sunShadowDrawn` (a shadow map draws the sun's shadow) the blob stays under the box
/// and lighter: what is left is the sky it hides, not the sun.
void AppendBlobShadows(const std::vector<BoxDraw>& boxes, glm::vec3 lightDirection,
                       std::vector<BlobVertex>& out, bool sunShadowDrawn = false);

/// For each shadow-casting box, the top of the highest receiving box under its centre; `none`
/// for the others and for a box with nothing under it.
void SurfacesUnder(const std::vector<BoxDraw>& boxes, float none, std::vector<float>& out);

}  // namespace platform
