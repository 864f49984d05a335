#pragma once

namespace platform {

// GLSL 3.30 sources of the renderer's programs, without the #version line. Every fragment
// shader writes premultiplied colour: blending is ONE, ONE_MINUS_SRC_ALPHA throughout.

/// Lit boxes: rounded-looking edges, hemispheric ambient plus sun, labels on every face;
/// with BOX_HIGHLIGHTS defined, a specular highlight and a rim light as well. The fragment
/// shader is kBoxFaceShading (the face's inputs, the rounded normal, the label) followed by
/// kBoxFragmentShader; the full tier's glossy shader follows the same kBoxFaceShading.
extern const char* const kBoxVertexShader;
extern const char* const kBoxFaceShading;
extern const char* const kBoxFragmentShader;
/// The same light for a box without label or highlights, in fewer operations a pixel.
extern const char* const kPlainBoxFragmentShader;

/// Soft dark blobs under boxes.
extern const char* const kBlobVertexShader;
extern const char* const kBlobFragmentShader;

/// Lines and trails, softened across their width.
extern const char* const kRibbonVertexShader;
extern const char* const kRibbonFragmentShader;

/// Round glowing particles.
extern const char* const kParticleVertexShader;
extern const char* const kParticleFragmentShader;

/// Textured, tinted quads with optional rounded corners: UI items and world-space text.
extern const char* const kQuadVertexShader;
extern const char* const kQuadFragmentShader;

}  // namespace platform
