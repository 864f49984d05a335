/*
 * Supplies the renderer's shader text as constants, to which ShaderProgram::Build adds the version
 * line. In each pair the vertex stage projects positions and hands its outputs to the fragment
 * stage, so names, types and flat qualifiers must agree on both sides. The box fragment stages
 * come in pieces: shared inputs and helpers first, then one of the main functions, with defines
 * choosing highlights or labels. The box vertex stage also resolves the sun's direction along each
 * face's own axes, which lets the cheaper box shader light a pixel from a few products.
 */
#include "platform/render/internal/shader_sources.h"

namespace platform {

// Everything that is the same across a face (its axes in the world, its sizes, which label
// size it takes) is worked out per vertex and handed on flat, so each pixel only bends the
// normal, reads the label and lights.
const char* const kBoxVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform vec3 uScale;          // world length of each local axis
uniform int uLeftHanded;      // the view mirrors: the world is left-handed (z away from the viewer)
uniform vec3 uToLight;
uniform vec2 uLabelSize[3];   // label image size on the faces across x, y and z (world units)
uniform float uFaceOcclusion[6];  // the sky each face loses to cubes beside it: +x, -x, +y, ...
out vec2 vFace;               // the position on the face along its right and up axes (-0.5..0.5)
out vec3 vWorld;
flat out vec3 vWorldN;
flat out vec3 vWorldU;
flat out vec3 vWorldV;
flat out vec2 vFaceSize;      // the face's world width and height
flat out vec2 vLabelSize;     // the label image's world width and height on this face
flat out float vFaceOcclusion;  // read by the full tier's glossy shader only
flat out int vAxis;           // 0, 1, 2: the face is across x, y, z
flat out vec3 vLight;         // the sun's direction along the face's normal, right and up axes

// The face's right and up directions as a viewer facing it sees them; the top face reads
// from the +z side, the usual camera position.
void FaceAxes(vec3 n, out vec3 u, out vec3 v, out int axis) {
    vec3 a = abs(n);
    if (a.x > 0.5) {
        axis = 0; u = vec3(0.0, 0.0, -n.x); v = vec3(0.0, 1.0, 0.0);
    } else if (a.y > 0.5) {
        axis = 1; u = vec3(1.0, 0.0, 0.0); v = vec3(0.0, 0.0, -n.y);
    } else {
        axis = 2; u = vec3(n.z, 0.0, 0.0); v = vec3(0.0, 1.0, 0.0);
    }
    // In a left-handed world a viewer's right is the other way round, and the top face
    // reads from the -z side, where the camera stands.
    if (uLeftHanded != 0) {
        if (axis == 1) v = -v; else u = -u;
    }
}

void main() {
    vec3 u, v;
    int axis;
    FaceAxes(aNormal, u, v, axis);
    vFace = vec2(dot(aPosition, u), dot(aPosition, v));
    vFaceSize = vec2(dot(abs(u), uScale), dot(abs(v), uScale));
    vAxis = axis;
    vLabelSize = uLabelSize[axis];
    vFaceOcclusion = uFaceOcclusion[axis * 2 + (aNormal[axis] > 0.0 ? 0 : 1)];
    vWorldN = normalize(uNormalMatrix * aNormal);
    vWorldU = normalize(mat3(uModel) * u);
    vWorldV = normalize(mat3(uModel) * v);
    vec3 toLight = normalize(uToLight);
    vLight = vec3(dot(vWorldN, toLight), dot(vWorldU, toLight), dot(vWorldV, toLight));
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    gl_Position = uViewProjection * world;
}
)";

// This piece has no main and must come before one that does. With a face 1 wide and uBevel 0.1, a
// point at vFace.x = 0.45 is 0.05 from the edge, so tu is 0.5 and the face normal keeps a weight
// of sqrt(0.75), about 0.87. At a corner tu and tv are both 1, and the max stops the root from
// going negative. uBevel is a divisor and must be above 0. Label coordinates run down from the
// image's top, hence the minus on face.y, and the step product blanks whatever lies outside the
// image instead of smearing its border.
const char* const kBoxFaceShading = R"(
in vec2 vFace;
in vec3 vWorld;
flat in vec3 vWorldN;
flat in vec3 vWorldU;
flat in vec3 vWorldV;
flat in vec2 vFaceSize;
flat in vec2 vLabelSize;
flat in int vAxis;
flat in vec3 vLight;
uniform float uBevel;          // world width of the rounded edge band
uniform vec4 uColor;
uniform vec4 uLabelColor;
uniform sampler2D uLabel;
uniform int uHasLabel;
uniform float uLabelCapCentre; // middle of the digits in the image, from its top (0..1)
uniform vec3 uToLight;
uniform vec3 uCameraPosition;
uniform vec3 uSunColor;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
out vec4 fragColor;

// Rounded edges: inside the band along each edge the normal turns over a quarter circle
// towards the neighbouring face, so the flat box shades like a softened block. `edge` is how
// far into the band the point lies, 0 on the flat face to 1 at the edge.
vec3 RoundedNormal(out float edge) {
    float tu = 1.0 - clamp((0.5 - abs(vFace.x)) * vFaceSize.x / uBevel, 0.0, 1.0);
    float tv = 1.0 - clamp((0.5 - abs(vFace.y)) * vFaceSize.y / uBevel, 0.0, 1.0);
    edge = max(tu, tv);
    return normalize(vWorldN * sqrt(max(1.0 - tu * tu - tv * tv, 0.0)) +
                     vWorldU * (sign(vFace.x) * tu) + vWorldV * (sign(vFace.y) * tv));
}

// The label's ink (x) and, baked beside it, its soft drop shadow (y) at this point of the
// face: one read. The shadow keeps white labels readable on light colours.
vec2 LabelInkAndShade() {
    if (uHasLabel == 0) return vec2(0.0);
    vec2 size = vLabelSize;
    vec2 face = vec2(vFace.x * vFaceSize.x, vFace.y * vFaceSize.y);
    vec2 uv = vec2(0.5 + face.x / size.x, uLabelCapCentre - face.y / size.y);
    vec2 inside = step(vec2(0.0), uv) * step(uv, vec2(1.0));
    vec4 texel = texture(uLabel, uv) * (inside.x * inside.y);
    return vec2(texel.a * uLabelColor.a, texel.r);
}
)";

// Goes after kBoxFaceShading, with any define placed before both. A normal at right angles to the
// sun still gets 0.15 / 1.15, about 0.13, and the light reaches zero only at a dot product of
// -0.15. Occlusion falls to 0.72 at the very edge. Where diffuse is 0 on the flat of a face, a
// label keeps mix(1, 0.55, 0.3) = 0.865 of its brightness. The wrap, occlusion and label factors
// are repeated in kPlainBoxFragmentShader, so change them in both or the two versions of a box
// will differ in colour.
const char* const kBoxFragmentShader = R"(
void main() {
    float edge;
    vec3 n = RoundedNormal(edge);
    float occlusion = 1.0 - 0.28 * edge * edge;
    vec2 label = LabelInkAndShade();
    float ink = label.x;
    float shade = label.y;

    vec3 toLight = normalize(uToLight);
    // Slightly wrapped: the light reaches a little past the side faces, for a softer turn.
    float diffuse = max((dot(n, toLight) + 0.15) / 1.15, 0.0);
    vec3 ambient = mix(uGroundColor, uSkyColor, 0.5 + 0.5 * n.y);
#ifdef BOX_HIGHLIGHTS
    vec3 toEye = normalize(uCameraPosition - vWorld);
    vec3 halfway = normalize(toLight + toEye);
    float specular = pow(max(dot(n, halfway), 0.0), 40.0) * 0.22;
    float rim = pow(1.0 - max(dot(n, toEye), 0.0), 3.0) * 0.12;
#else
    float specular = 0.0;
    float rim = 0.0;
#endif

    vec3 base = uColor.rgb * (1.0 - 0.35 * shade);
    vec3 lit = base * (ambient + uSunColor * diffuse) * occlusion;
    // Labels take only part of the shading so they stay bright on the shadowed side.
    vec3 labelColor = uLabelColor.rgb * mix(1.0, (0.55 + 0.45 * diffuse) * occlusion, 0.3);
    vec3 color = mix(lit, labelColor, ink) + uSunColor * specular + uSkyColor * rim;
    fragColor = vec4(color * uColor.a, uColor.a);
}
)";

// The box shader's light without highlights, for where a CPU draws the boxes. The face's
// axes are orthonormal, so the bent normal's light and height are sums of per-face products,
// scaled by its known length: the same colours as the box shader gives, for fewer operations
// a pixel. With BOX_LABEL it reads the label as the box shader does (the cubes); without, it
// reads none (the board and its walls, most of the screen). Follows kBoxFaceShading.
const char* const kPlainBoxFragmentShader = R"(
void main() {
    float tu = 1.0 - clamp((0.5 - abs(vFace.x)) * vFaceSize.x / uBevel, 0.0, 1.0);
    float tv = 1.0 - clamp((0.5 - abs(vFace.y)) * vFaceSize.y / uBevel, 0.0, 1.0);
    float bu = sign(vFace.x) * tu;
    float bv = sign(vFace.y) * tv;
    float bent = tu * tu + tv * tv;
    float along = sqrt(max(1.0 - bent, 0.0));
    float scale = inversesqrt(max(1.0 - bent, 0.0) + bent);
    float towardsLight = (along * vLight.x + bu * vLight.y + bv * vLight.z) * scale;
    float up = (along * vWorldN.y + bu * vWorldU.y + bv * vWorldV.y) * scale;
    float edge = max(tu, tv);
    float occlusion = 1.0 - 0.28 * edge * edge;

    float diffuse = max((towardsLight + 0.15) / 1.15, 0.0);
    vec3 ambient = mix(uGroundColor, uSkyColor, 0.5 + 0.5 * up);
#ifdef BOX_LABEL
    vec2 label = LabelInkAndShade();
    vec3 base = uColor.rgb * (1.0 - 0.35 * label.y);
    vec3 lit = base * (ambient + uSunColor * diffuse) * occlusion;
    vec3 labelColor = uLabelColor.rgb * mix(1.0, (0.55 + 0.45 * diffuse) * occlusion, 0.3);
    fragColor = vec4(mix(lit, labelColor, label.x) * uColor.a, uColor.a);
#else
    vec3 lit = uColor.rgb * (ambient + uSunColor * diffuse) * occlusion;
    fragColor = vec4(lit * uColor.a, uColor.a);
#endif
}
)";

// Positions arrive in world space and opacity is a vertex attribute, so blobs of different
// strength can share one draw call without a uniform change between them. The offset is measured
// from the blob's middle and should reach 1 at the rim, where the fragment shader's fade ends.
const char* const kBlobVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aOffset;
layout(location = 2) in float aOpacity;
uniform mat4 uViewProjection;
out vec2 vOffset;
out float vOpacity;
void main() {
    vOffset = aOffset;
    vOpacity = aOpacity;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// The second distance is the fourth root of x^4 + y^4, which grows more slowly than the circle's
// along the diagonals and so pushes the corners out. The last product is falloff to the power 1.5:
// at d = 0.7 falloff is 0.5 and the opacity factor about 0.35. Black needs no multiplying by
// alpha, so blending simply darkens what is already there.
const char* const kBlobFragmentShader = R"(
in vec2 vOffset;
in float vOpacity;
out vec4 fragColor;
void main() {
    // Between a circle and a rounded square, so the blob hugs a box's footprint; full
    // darkness around the box's edges, fading out to the rim.
    // (Powers as products and roots: a CPU pays dearly for pow.)
    vec2 p2 = vOffset * vOffset;
    float square = sqrt(sqrt(p2.x * p2.x + p2.y * p2.y));
    float d = mix(sqrt(p2.x + p2.y), square, 0.6);
    float falloff = 1.0 - smoothstep(0.4, 1.0, d);
    fragColor = vec4(0.0, 0.0, 0.0, vOpacity * falloff * sqrt(falloff));
}
)";

// The ribbon already has its width in world space when it gets here. Colour is carried per vertex
// so that a trail's rising alpha blends smoothly between its points, and aAcross, -1 and 1 at the
// edges, interpolates to 0 along the middle without a vertex there.
const char* const kRibbonVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in float aAcross;
uniform mat4 uViewProjection;
out vec4 vColor;
out float vAcross;
void main() {
    vColor = aColor;
    vAcross = aAcross;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Alpha is whole up to 0.55 from the middle, half at 0.775 and zero at the edge. The fade goes
// into alpha before the colour is multiplied by it; fading alpha alone would leave the edges
// glowing under premultiplied blending.
const char* const kRibbonFragmentShader = R"(
in vec4 vColor;
in float vAcross;
out vec4 fragColor;
void main() {
    // Feathered edges: the ribbon fades over the outer part of its width instead of ending in
    // a hard, shimmering line.
    float a = vColor.a * (1.0 - smoothstep(0.55, 1.0, abs(vAcross)));
    fragColor = vec4(vColor.rgb * a, a);
}
)";

// The corner's displacement must already be part of aPosition, as nothing here moves the vertex.
// aCorner only tells the fragment shader how far a pixel lies from the particle's middle.
const char* const kParticleVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vCorner = aCorner;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Alpha reaches zero at distance 1, so the corners of a quad spanning -1 to 1, about 1.41 out,
// vanish and the particle looks round. The middle is drawn 45 % of the way to white, which turns
// pure red into (1, 0.45, 0.45), and that whitening is gone by 0.45.
const char* const kParticleFragmentShader = R"(
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float d = length(vCorner);
    float body = 1.0 - smoothstep(0.35, 1.0, d);
    float core = 1.0 - smoothstep(0.0, 0.45, d);
    float a = vColor.a * body;
    vec3 color = mix(vColor.rgb, vec3(1.0), 0.45 * core);
    fragColor = vec4(color * a, a);
}
)";

// One matrix does the whole transform, so the same program serves pixel-space items and text
// placed in the world. aLocal is both the texture coordinate and the position that the corner
// rounding measures from, so it must span 0 to 1 over the whole quad.
const char* const kQuadVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aLocal;
uniform mat4 uMatrix;
out vec2 vLocal;
void main() {
    vLocal = aLocal;
    gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

// Corners measures the signed distance in pixels to a rounded rectangle and turns it into coverage
// over a one-pixel ramp. For a 100 by 40 quad with radius 10, the extreme corner gives q = (10,
// 10), a distance of 14.1 - 10 = 4.1 outside, and so coverage 0; a point 45 to the right of the
// middle is 5 inside and gets 1. The radius should not exceed half the shorter side. A radius of 0
// returns early, or the ramp would soften the borders of plain quads. Scaling all four channels
// keeps the colour premultiplied, provided the texture is.
const char* const kQuadFragmentShader = R"(
in vec2 vLocal;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform vec2 uSize;     // the whole quad in pixels
uniform float uRadius;  // corner radius in pixels
out vec4 fragColor;

float Corners() {
    if (uRadius <= 0.0) return 1.0;
    vec2 q = abs((vLocal - 0.5) * uSize) - (0.5 * uSize - uRadius);
    float outside = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - uRadius;
    return clamp(0.5 - outside, 0.0, 1.0);
}

void main() {
    vec4 tint = vec4(uColor.rgb * uColor.a, uColor.a);
    fragColor = texture(uTexture, vLocal) * tint * Corners();
}
)";

}  // namespace platform
