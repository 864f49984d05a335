/*
 * Draws the sky and floor behind the boxes by following view rays, with soft shadows under the
 * boards. One shared piece of GLSL computes the colour along a ray. It runs per pixel on a
 * screen-covering triangle, or per vertex on a coarse grid whose colours are interpolated. Init
 * must succeed before Draw, since it builds both programs and the vertex array they share. Draw
 * then reduces the frame's boxes to at most four floor rectangles, uploads them with the theme's
 * colours and the camera, and fills only the pixels that nearer geometry left open.
 */
#include "platform/render/internal/backdrop_pass.h"

#include <cmath>
#include <limits>
#include <string>

#include <epoxy/gl.h>

namespace platform {
namespace {

// What a pixel sees along its view ray, from its position on the screen (-1..1).
const char* const kBackdropColor = R"(
uniform mat4 uInverseViewProjection;
uniform vec3 uCamera;
uniform vec3 uSkyTop;
uniform vec3 uHorizon;
uniform vec3 uFloor;
uniform vec3 uSun;
uniform vec3 uToLight;
uniform float uFloorHeight;
uniform vec4 uFootprints[4];
uniform int uFootprintCount;
uniform int uDetail;

// Distance from p to a rectangle on the floor (negative inside).
float RectDistance(vec2 p, vec4 rect) {
    vec2 centre = 0.5 * (rect.xy + rect.zw);
    vec2 halfSize = 0.5 * (rect.zw - rect.xy);
    vec2 d = abs(p - centre) - halfSize;
    return length(max(d, 0.0)) + min(max(d.x, d.y), 0.0);
}

vec3 BackdropColor(vec2 ndc) {
    vec4 far = uInverseViewProjection * vec4(ndc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCamera);

    // The sky: the theme's colour overhead, paling to the horizon, a soft glow round the sun
    // and a low line of hills in the haze.
    float up = dir.y;
    vec3 sky = mix(uHorizon, uSkyTop, smoothstep(-0.02, 0.55, up));
    vec3 hills = mix(uFloor, uHorizon, 0.55);
    if (uDetail != 0) {
        float sunward = max(dot(dir, uToLight), 0.0);
        sky += uSun * (0.55 * pow(sunward, 48.0) + 0.12 * pow(sunward, 6.0));
        float around = atan(dir.x, dir.z);
        float hill = 0.03 + 0.022 * sin(around * 3.0 + 0.7) + 0.012 * sin(around * 7.0 + 2.1);
        sky = mix(sky, hills, (1.0 - smoothstep(hill - 0.004, hill + 0.004, up)) *
                              smoothstep(-0.03, 0.0, up));
    }
    vec3 color = sky;

    if (dir.y < -1e-4 && uCamera.y > uFloorHeight) {
        float t = (uFloorHeight - uCamera.y) / dir.y;
        vec2 p = uCamera.xz + dir.xz * t;
        // Large soft tiles with a faint seam, fading out before they could shimmer.
        vec3 ground = uFloor;
        if (uDetail != 0) {
            vec2 cell = p / 2.5;
            float checker = mod(floor(cell.x) + floor(cell.y), 2.0);
            vec2 seam = abs(fract(cell) - 0.5);
            float seamLine = smoothstep(0.47, 0.5, max(seam.x, seam.y));
            float near = 1.0 - smoothstep(12.0, 45.0, t);
            ground *= 1.0 + near * (0.1 * checker - 0.1 * seamLine);
        }
        // The sun lights the floor a little where it is open to the sky.
        ground *= 0.85 + 0.25 * max(uToLight.y, 0.0);
        float shade = 0.0;
        for (int i = 0; i < uFootprintCount; ++i) {
            float d = RectDistance(p, uFootprints[i]);
            shade = max(shade, 1.0 - smoothstep(-0.4, 2.2, d));
        }
        ground *= 1.0 - 0.45 * shade;
        float haze = 1.0 - exp(-t * 0.022);
        color = mix(ground, mix(uHorizon, hills, 0.5), haze);
        // No hard edge where the floor meets the sky.
        color = mix(color, sky, smoothstep(-0.012, 0.0, dir.y));
    }
    return color;
}
)";

// Each pixel follows its own ray: the full picture, hills and tiles included.
const char* const kPixelVertexShader = R"(
out vec2 vNdc;
void main() {
    // One triangle that covers the screen: (-1,-1), (3,-1), (-1,3).
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";
// Compiles only with kBackdropColor in front of it, which defines BackdropColor; Build adds it
// when colorInVertex is false.
const char* const kPixelFragmentShader = R"(
in vec2 vNdc;
out vec4 fragColor;
void main() {
    fragColor = vec4(BackdropColor(vNdc), 1.0);
}
)";

// A CPU rasteriser pays for every pixel's arithmetic: there the rays are followed at the
// corners of a coarse grid and the colours blended across each cell, which costs about as much
// as a clear. The backdrop is smooth (haze, gradient, a soft shadow), so it looks the same.
constexpr int kGridColumns = 12;
constexpr int kGridRows = 20;
// Six vertices, two triangles, for each cell: 12 * 20 * 6 = 1440.
constexpr int kGridVertices = kGridColumns * kGridRows * 6;
// The shader draws the grid of the constants above, which GridVertexShader writes into it.
const char* const kGridVertexMain = R"(
out vec3 vColor;
void main() {
    int cell = gl_VertexID / 6;
    int corner = gl_VertexID - cell * 6;
    // two triangles a cell: (0,0) (1,0) (1,1), (0,0) (1,1) (0,1)
    int dx = (corner == 1 || corner == 2 || corner == 4) ? 1 : 0;
    int dy = (corner == 2 || corner == 4 || corner == 5) ? 1 : 0;
    vec2 at = vec2(float(cell % kColumns + dx) / float(kColumns),
                   float(cell / kColumns + dy) / float(kRows));
    vec2 ndc = at * 2.0 - 1.0;
    vColor = BackdropColor(ndc);
    gl_Position = vec4(ndc, 1.0, 1.0);
}
)";
const char* const kGridFragmentShader = R"(
in vec3 vColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor, 1.0);
}
)";

// The constants are declared ahead of main, so the shader's cell arithmetic and the CPU's vertex
// count come from the same two numbers.
std::string GridVertexShader() {
    return "\nconst int kColumns = " + std::to_string(kGridColumns) +
           ";\nconst int kRows = " + std::to_string(kGridRows) + ";" + kGridVertexMain;
}

// A box's extent on the floor.
glm::vec4 Footprint(const glm::mat4& model) {
    // Starting inside out, from +infinity down and -infinity up, lets the first corner set both
    // bounds.
    glm::vec2 lo(std::numeric_limits<float>::infinity()), hi(-lo);
    // All eight corners are needed because a rotated model can make any of them the outermost: a
    // unit cube turned 45 degrees about y covers about 1.41 by 1.41.
    for (int i = 0; i < 8; ++i) {
        // Each bit of i picks the sign of one axis of a unit cube centred on the origin: i = 5
        // (binary 101) gives (0.5, -0.5, 0.5).
        glm::vec3 corner((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
        glm::vec4 w = model * glm::vec4(corner, 1.0f);
        lo = glm::min(lo, glm::vec2(w.x, w.z));
        hi = glm::max(hi, glm::vec2(w.x, w.z));
    }
    return {lo.x, lo.y, hi.x, hi.y};
}

bool Touch(glm::vec4 a, glm::vec4 b) {
    const float slack = 0.5f;
    return a.x <= b.z + slack && b.x <= a.z + slack && a.y <= b.w + slack && b.y <= a.w + slack;
}

// The smallest rectangle around both, including any gap between them, so it can reach a third one
// that neither touched.
glm::vec4 Union(glm::vec4 a, glm::vec4 b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.z, b.z), std::max(a.w, b.w)};
}

bool Finite(glm::vec4 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

}  // namespace

// vertexArray_ is still 0 here if Init never ran or a shader failed to build.
BackdropPass::~BackdropPass() {
    GlObjects::DeleteVertexArray(vertexArray_);
}

// colorInVertex chooses the stage that receives the shared ray code and its uniforms. Locations
// belong to one program, so each variant looks up its own; after a failed build they keep their
// -1.
bool BackdropPass::Variant::Build(const char* name, const char* vertex, const char* fragment,
                                  bool colorInVertex) {
    const std::string vs = colorInVertex ? std::string(kBackdropColor) + vertex : vertex;
    const std::string fs = colorInVertex ? fragment : std::string(kBackdropColor) + fragment;
    if (!program.Build(name, vs.c_str(), fs.c_str())) return false;
    inverseViewProjection = program.Location("uInverseViewProjection");
    camera = program.Location("uCamera");
    skyTop = program.Location("uSkyTop");
    horizon = program.Location("uHorizon");
    floor = program.Location("uFloor");
    sun = program.Location("uSun");
    toLight = program.Location("uToLight");
    floorHeight = program.Location("uFloorHeight");
    footprints = program.Location("uFootprints");
    footprintCount = program.Location("uFootprintCount");
    detail = program.Location("uDetail");
    return true;
}

// Both variants must build, because Draw picks between them on each call. The generated grid
// source is a temporary that lives until its Build call returns.
bool BackdropPass::Init(GlObjects& objects) {
    if (!perPixel_.Build("backdrop", kPixelVertexShader, kPixelFragmentShader, false) ||
        !grid_.Build("backdrop grid", GridVertexShader().c_str(), kGridFragmentShader, true))
        return false;
    // The shaders derive positions from gl_VertexID and read no attributes, but a core profile
    // still requires a bound vertex array to draw.
    vertexArray_ = objects.NewVertexArray();
    return true;
}

// The boards are the boxes that cast no shadow; the parts of one board touch, so merging
// touching parts leaves one rectangle a board.
void BackdropPass::FindFootprints(const RenderFrame& frame) {
    // Clearing keeps the capacity, so later frames can reuse the memory.
    rects_.clear();
    for (const BoxDraw& box : frame.boxes) {
        if (box.castShadow || box.color.a < 1.0f) continue;
        glm::vec4 rect = Footprint(box.model);
        // An infinite bound would spread through Union and swallow the other rectangles.
        if (!Finite(rect)) continue;
        bool merged = false;
        for (glm::vec4& f : rects_) {
            if (!Touch(f, rect)) continue;
            f = Union(f, rect);
            merged = true;
            // A part that bridges two rectangles joins only the first here. Along one axis, with
            // 0..1 and 3..4 already stored, 1.2..2.8 turns the first into 0..2.8; the pass below
            // then joins that with 3..4.
            break;
        }
        if (!merged) rects_.push_back(rect);
    }
    // A merge may have joined two rectangles that now touch a third: settle once more.
    for (size_t i = 0; i < rects_.size(); ++i)
        for (size_t j = i + 1; j < rects_.size();) {
            if (Touch(rects_[i], rects_[j])) {
                rects_[i] = Union(rects_[i], rects_[j]);
                rects_.erase(rects_.begin() + long(j));
                // The grown rectangle may now reach ones already passed over, so the scan restarts
                // just after i.
                j = i + 1;
            } else {
                ++j;
            }
        }
    // Cut after merging, so the limit counts joined boards rather than parts; the first ones in
    // the list stay. kMaxFootprints must match the size of uFootprints in the shader text.
    if (rects_.size() > size_t(kMaxFootprints)) rects_.resize(kMaxFootprints);
}

void BackdropPass::Draw(const RenderFrame& frame, const SceneView& view, bool detail) {
    if (!frame.backdrop) return;
    const BackdropDraw& b = *frame.backdrop;
    const glm::mat4 inverse = glm::inverse(view.viewProjection);
    // A singular matrix has a zero determinant, and dividing by it leaves no element finite, so
    // two samples are enough. Returning here leaves the GL state untouched.
    if (!std::isfinite(inverse[0][0]) || !std::isfinite(inverse[3][3])) return;
    FindFootprints(frame);
    // The triangle lies on the far plane: the depth test keeps it behind every box, and the
    // pixels the boxes cover are never shaded.
    glEnable(GL_DEPTH_TEST);
    // The shaders output z = w, which is depth 1. Against a depth buffer cleared to 1, GL_LESS
    // would reject every pixel.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    const Variant& v = detail ? perPixel_ : grid_;
    v.program.Use();
    ShaderProgram::Set(v.inverseViewProjection, inverse);
    ShaderProgram::Set(v.camera, view.cameraPosition);
    ShaderProgram::Set(v.skyTop, b.skyTop);
    ShaderProgram::Set(v.horizon, b.horizon);
    ShaderProgram::Set(v.floor, b.floor);
    ShaderProgram::Set(v.sun, b.sun);
    ShaderProgram::Set(v.toLight, view.toLight);
    ShaderProgram::Set(v.floorHeight, b.floorHeight);
    ShaderProgram::Set(v.footprintCount, int(rects_.size()));
    ShaderProgram::Set(v.detail, detail ? 1 : 0);
    // The vectors lie contiguously, four floats each. With no rectangles there is no first element
    // to point at, and the count of 0 keeps the shader from reading old ones.
    if (!rects_.empty()) glUniform4fv(v.footprints, GLsizei(rects_.size()), &rects_[0].x);
    glBindVertexArray(vertexArray_);
    // The vertex count must follow the same flag as the program: 3 for the triangle, 1440 for the
    // grid.
    glDrawArrays(GL_TRIANGLES, 0, detail ? 3 : kGridVertices);
    glBindVertexArray(0);
    // Depth writes and culling are switched back on; blending stays off and the depth test stays
    // at GL_LEQUAL for whatever draws next.
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

}  // namespace platform
