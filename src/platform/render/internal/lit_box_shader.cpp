/*
 * Holds GLSL text for boxes lit by a sun with a shadow map: a fragment shader that shades them and
 * a small pair that writes depth as the sun sees it. The depth has to be drawn first, since the
 * shading reads it through uShadowMap. The shading text does not stand alone: vWorld, uToLight,
 * RoundedNormal and others are declared in text put before it.
 */
#include "platform/render/internal/lit_box_shader.h"

namespace platform {

const char* const kLitBoxFragmentShader = R"(
// The sky the boxes reflect: the backdrop's colours from its top down to the floor.
uniform vec3 uEnvSky;
uniform vec3 uEnvHorizon;
uniform vec3 uEnvFloor;
uniform float uGloss;          // 1 for a polished cube, less for the board
uniform float uSurfaceY;       // the top of what the box stands on (far below: nothing)
flat in float vFaceOcclusion;  // the sky this face loses to cubes beside it
uniform sampler2DShadow uShadowMap;
uniform mat4 uLightMatrix;     // world to the shadow map's texture space and depth

vec3 Environment(vec3 r) {
    vec3 sky = mix(uEnvHorizon, uEnvSky, smoothstep(0.0, 0.7, r.y));
    vec3 floor = mix(uEnvHorizon, uEnvFloor, smoothstep(0.0, 0.2, -r.y));
    return r.y >= 0.0 ? sky : floor;
}

// How much sunlight reaches this point: a filtered tap of the shadow map, so the shadow's
// edge is soft. Outside the map there is nothing to cast a shadow.
float Sunlight(vec3 n, vec3 toLight) {
#ifdef LIT_SHADOWS
    // Pushed along the normal, more on faces that turn from the sun, against acne.
    vec3 at = vWorld + n * (0.02 + 0.03 * (1.0 - max(dot(n, toLight), 0.0)));
    vec4 p = uLightMatrix * vec4(at, 1.0);
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // One filtered tap, a 2x2 average of lit and not: an edge a texel (a couple of
    // centimetres) wide. Each further tap costs a software driver a tenth of a frame.
    return texture(uShadowMap, p.xyz);
#else
    return 1.0;
#endif
}

void main() {
    float edge;
    vec3 n = RoundedNormal(edge);
    float occlusion = 1.0 - 0.28 * edge * edge;
    // A cube's sides darken towards the surface it stands on, where the sky cannot reach.
    float aboveSurface = max(vWorld.y - uSurfaceY, 0.0);
    occlusion *= 1.0 - 0.4 * (1.0 - max(n.y, 0.0)) * exp(-aboveSurface * 9.0);
    // And the faces that look at a cube close beside them.
    occlusion *= 1.0 - vFaceOcclusion;
    vec2 labelInk = LabelInkAndShade();
    float ink = labelInk.x;
    float shade = labelInk.y;

    vec3 toLight = normalize(uToLight);
    vec3 toEye = normalize(uCameraPosition - vWorld);
    float sun = Sunlight(vWorldN, toLight);
    float diffuse = max((dot(n, toLight) + 0.15) / 1.15, 0.0) * sun;
    vec3 ambient = mix(uGroundColor, uSkyColor, 0.5 + 0.5 * n.y);
    vec3 halfway = normalize(toLight + toEye);
    float specular = pow(max(dot(n, halfway), 0.0), mix(24.0, 90.0, uGloss)) *
                     mix(0.12, 0.45, uGloss) * sun;
    float facing = max(dot(n, toEye), 0.0);
    float rim = pow(1.0 - facing, 3.0) * 0.10;
    // Schlick's Fresnel: the sky shows most at grazing angles, a little face on.
    float fresnel = 0.04 + 0.96 * pow(1.0 - facing, 5.0);
    vec3 reflection = Environment(reflect(-toEye, n));

    vec3 base = uColor.rgb * (1.0 - 0.35 * shade);
    vec3 lit = base * (ambient + uSunColor * diffuse) * occlusion;
    vec3 label = uLabelColor.rgb * mix(1.0, (0.55 + 0.45 * diffuse) * occlusion, 0.3);
    vec3 color = mix(lit, label, ink);
    // A clear coat over the colour: the sky it reflects adds light, most at grazing angles.
    color += reflection * (fresnel * 0.55 * uGloss * occlusion);
    color += uSunColor * specular + uSkyColor * rim * occlusion;
    fragColor = vec4(color * uColor.a, uColor.a);
}
)";

// Gives clip space, from -1 to 1, while uLightMatrix above gives texture space, from 0 to 1. Both
// must describe the same sun view, or shadows shift away from their boxes.
const char* const kShadowDepthVertexShader = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uLightModel;  // the sun's view and projection times the box's model
void main() {
    gl_Position = uLightModel * vec4(aPosition, 1.0);
}
)";

// Empty because GL writes the depth itself from gl_Position and no colour is wanted.
const char* const kShadowDepthFragmentShader = R"(
void main() {
}
)";

}  // namespace platform
