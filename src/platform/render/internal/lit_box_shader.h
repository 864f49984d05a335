#pragma once

namespace platform {

// GLSL 3.30 sources of the full tier's light, without the #version line. Internal to the
// renderer.

/// The box shader's look (rounded edges, labels, highlights) with gloss and more: a
/// reflection of a sky worked out from the theme's backdrop colours, the sun's shadow from
/// the shadow map (with LIT_SHADOWS defined), the darkening of a cube's sides where they
/// meet the surface it stands on and of its faces that look at a cube close beside them.
/// Follows kBoxFaceShading, and takes the box vertex shader's outputs.
extern const char* const kLitBoxFragmentShader;

/// Depth from the sun for the shadow map.
extern const char* const kShadowDepthVertexShader;
extern const char* const kShadowDepthFragmentShader;

}  // namespace platform
