#include "platform/render/internal/backdrop_pass.h"

#include <cmath>
#include <limits>

#include <epoxy/gl.h>

namespace platform {
namespace {

const char* const kBackdropVertexShader = R"(
out vec2 vNdc;
void main() {
    // One triangle that covers the screen: (-1,-1), (3,-1), (-1,3).
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kBackdropFragmentShader = R"(
in vec2 vNdc;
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
out vec4 fragColor;

// Distance from p to a rectangle on the floor (negative inside).
float RectDistance(vec2 p, vec4 rect) {
    vec2 centre = 0.5 * (rect.xy + rect.zw);
    vec2 halfSize = 0.5 * (rect.zw - rect.xy);
    vec2 d = abs(p - centre) - halfSize;
    return length(max(d, 0.0)) + min(max(d.x, d.y), 0.0);
}

void main() {
    vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCamera);

    // The sky: the theme's colour overhead, paling to the horizon, a soft glow round the sun
    // and a low line of hills in the haze.
    float up = dir.y;
    vec3 sky = mix(uHorizon, uSkyTop, smoothstep(-0.02, 0.55, up));
    float sunward = max(dot(dir, uToLight), 0.0);
    sky += uSun * (0.55 * pow(sunward, 48.0) + 0.12 * pow(sunward, 6.0));
    float around = atan(dir.x, dir.z);
    float hill = 0.03 + 0.022 * sin(around * 3.0 + 0.7) + 0.012 * sin(around * 7.0 + 2.1);
    vec3 hills = mix(uFloor, uHorizon, 0.55);
    sky = mix(sky, hills, (1.0 - smoothstep(hill - 0.004, hill + 0.004, up)) *
                          smoothstep(-0.03, 0.0, up));
    vec3 color = sky;

    if (dir.y < -1e-4 && uCamera.y > uFloorHeight) {
        float t = (uFloorHeight - uCamera.y) / dir.y;
        vec2 p = uCamera.xz + dir.xz * t;
        // Large soft tiles with a faint seam, fading out before they could shimmer.
        vec2 cell = p / 2.5;
        float checker = mod(floor(cell.x) + floor(cell.y), 2.0);
        vec2 seam = abs(fract(cell) - 0.5);
        float seamLine = smoothstep(0.47, 0.5, max(seam.x, seam.y));
        float detail = 1.0 - smoothstep(12.0, 45.0, t);
        vec3 ground = uFloor * (1.0 + detail * (0.1 * checker - 0.1 * seamLine));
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
    fragColor = vec4(color, 1.0);
}
)";

// A box's extent on the floor.
glm::vec4 Footprint(const glm::mat4& model) {
    glm::vec2 lo(std::numeric_limits<float>::infinity()), hi(-lo);
    for (int i = 0; i < 8; ++i) {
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

glm::vec4 Union(glm::vec4 a, glm::vec4 b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.z, b.z), std::max(a.w, b.w)};
}

bool Finite(glm::vec4 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

}  // namespace

BackdropPass::~BackdropPass() {
    GlObjects::DeleteVertexArray(vertexArray_);
}

bool BackdropPass::Init(GlObjects& objects) {
    if (!program_.Build("backdrop", kBackdropVertexShader, kBackdropFragmentShader)) return false;
    vertexArray_ = objects.NewVertexArray();
    inverseViewProjection_ = program_.Location("uInverseViewProjection");
    camera_ = program_.Location("uCamera");
    skyTop_ = program_.Location("uSkyTop");
    horizon_ = program_.Location("uHorizon");
    floor_ = program_.Location("uFloor");
    sun_ = program_.Location("uSun");
    toLight_ = program_.Location("uToLight");
    floorHeight_ = program_.Location("uFloorHeight");
    footprints_ = program_.Location("uFootprints");
    footprintCount_ = program_.Location("uFootprintCount");
    return true;
}

// The boards are the boxes that cast no shadow; the parts of one board touch, so merging
// touching parts leaves one rectangle a board.
void BackdropPass::FindFootprints(const RenderFrame& frame) {
    rects_.clear();
    for (const BoxDraw& box : frame.boxes) {
        if (box.castShadow || box.color.a < 1.0f) continue;
        glm::vec4 rect = Footprint(box.model);
        if (!Finite(rect)) continue;
        bool merged = false;
        for (glm::vec4& f : rects_) {
            if (!Touch(f, rect)) continue;
            f = Union(f, rect);
            merged = true;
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
                j = i + 1;
            } else {
                ++j;
            }
        }
    if (rects_.size() > size_t(kMaxFootprints)) rects_.resize(kMaxFootprints);
}

void BackdropPass::Draw(const RenderFrame& frame, const SceneView& view) {
    if (!frame.backdrop) return;
    const BackdropDraw& b = *frame.backdrop;
    const glm::mat4 inverse = glm::inverse(view.viewProjection);
    if (!std::isfinite(inverse[0][0]) || !std::isfinite(inverse[3][3])) return;
    FindFootprints(frame);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    program_.Use();
    ShaderProgram::Set(inverseViewProjection_, inverse);
    ShaderProgram::Set(camera_, view.cameraPosition);
    ShaderProgram::Set(skyTop_, b.skyTop);
    ShaderProgram::Set(horizon_, b.horizon);
    ShaderProgram::Set(floor_, b.floor);
    ShaderProgram::Set(sun_, b.sun);
    ShaderProgram::Set(toLight_, view.toLight);
    ShaderProgram::Set(floorHeight_, b.floorHeight);
    ShaderProgram::Set(footprintCount_, int(rects_.size()));
    if (!rects_.empty()) glUniform4fv(footprints_, GLsizei(rects_.size()), &rects_[0].x);
    glBindVertexArray(vertexArray_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

}  // namespace platform
