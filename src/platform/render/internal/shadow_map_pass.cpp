#include "platform/render/internal/shadow_map_pass.h"

#include <cmath>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/internal/lit_box_shader.h"

namespace platform {
namespace {

// Room around the casters, so a shadow thrown past the outermost cube still lands in the map.
constexpr float kMargin = 1.5f;
// How far below the lowest caster the map reaches: the board's top and the floor under it.
constexpr float kDepthBelow = 3.0f;
// The farthest a shadow may trail its cube, a frame behind it: a cube's width.
constexpr float kMostLag = 1.0f;

bool Finite(const glm::mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}

bool Casts(const BoxDraw& box) {
    return box.castShadow && box.color.a > 0.0f && Finite(box.model);
}

// Whether `now` is not `before` a frame on: other cubes, or one that went farther than a
// shadow may trail it.
bool Cut(const std::vector<glm::mat4>& before, const std::vector<glm::mat4>& now) {
    if (before.size() != now.size()) return true;
    for (size_t i = 0; i < now.size(); ++i)
        if (glm::length(glm::vec3(now[i][3] - before[i][3])) > kMostLag) return true;
    return false;
}

}  // namespace

ShadowMapPass::~ShadowMapPass() {
    for (Map& map : maps_) Free(map);
}

bool ShadowMapPass::Init(unsigned cubeArray) {
    if (!program_.Build("shadow depth", kShadowDepthVertexShader, kShadowDepthFragmentShader))
        return false;
    lightModel_ = program_.Location("uLightModel");
    cubeArray_ = cubeArray;
    return true;
}

bool ShadowMapPass::Resize(GlObjects& objects, int size) {
    if (size == size_) return true;
    for (Map& map : maps_) Free(map);
    size_ = 0;
    if (size <= 0) return true;
    size_ = size;
    if (!Allocate(objects, maps_[0]) || !Allocate(objects, maps_[1])) {
        for (Map& map : maps_) Free(map);
        size_ = 0;
        return false;
    }
    return true;
}

bool ShadowMapPass::Allocate(GlObjects& objects, Map& map) {
    map.texture = objects.NewTexture();
    glBindTexture(GL_TEXTURE_2D, map.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size_, size_, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    // Compared in the sampler, filtered: every tap is already a 2x2 average of lit and not.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    map.framebuffer = objects.NewFramebuffer();
    GLint draw = 0, read = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glBindFramebuffer(GL_FRAMEBUFFER, map.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map.texture, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, unsigned(draw));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, unsigned(read));
    return complete;
}

void ShadowMapPass::Free(Map& map) {
    GlObjects::DeleteTexture(map.texture);
    GlObjects::DeleteFramebuffer(map.framebuffer);
    map = Map{};
}

bool ShadowMapPass::FitLight(const std::vector<BoxDraw>& boxes, glm::vec3 toLight,
                             glm::mat4& viewProjection) {
    if (!(glm::length(toLight) > 1e-6f) || !std::isfinite(glm::length(toLight))) return false;
    toLight = glm::normalize(toLight);
    const glm::vec3 up = std::abs(toLight.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::mat4 view = glm::lookAt(glm::vec3(0), -toLight, up);
    glm::vec3 lo(INFINITY), hi(-INFINITY);
    for (const BoxDraw& box : boxes) {
        if (!Casts(box)) continue;
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec4 local(corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f,
                                  corner & 4 ? 0.5f : -0.5f, 1.0f);
            const glm::vec3 p(view * (box.model * local));
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    }
    if (!(lo.x <= hi.x)) return false;
    // Light space looks down -z: the nearest caster has the largest z. The map reaches past
    // the farthest caster to the surfaces under them.
    const float width = std::max(hi.x - lo.x, hi.y - lo.y) + 2 * kMargin;
    const glm::vec2 middle = 0.5f * (glm::vec2(lo) + glm::vec2(hi));
    const glm::mat4 projection =
        glm::ortho(middle.x - 0.5f * width, middle.x + 0.5f * width, middle.y - 0.5f * width,
                   middle.y + 0.5f * width, -hi.z - 0.5f, -lo.z + kDepthBelow);
    viewProjection = projection * view;
    return true;
}

bool ShadowMapPass::Draw(const std::vector<BoxDraw>& boxes, glm::vec3 toLight) {
    glm::mat4 lightViewProjection;
    if (!Enabled() || !FitLight(boxes, toLight, lightViewProjection)) {
        // Nothing to keep: when casters come back, their first map is read at once.
        for (Map& map : maps_) map.drawn = false;
        return false;
    }
    casters_.clear();
    for (const BoxDraw& box : boxes)
        if (Casts(box)) casters_.push_back(box.model);
    Map& latest = maps_[latest_];
    if (latest.drawn && latest.toLight == toLight && latest.casters == casters_) {
        read_ = latest_;
        return true;
    }
    // A new scene, a new light or a jump is drawn and read at once, at a software driver's
    // cost of waiting for it: the map a frame before would show shadows of other things.
    const bool cut = !latest.drawn || latest.toLight != toLight || Cut(latest.casters, casters_);
    const int next = 1 - latest_;
    DrawInto(maps_[next], boxes, toLight, lightViewProjection);
    read_ = cut ? next : latest_;
    latest_ = next;
    return true;
}

void ShadowMapPass::DrawInto(Map& map, const std::vector<BoxDraw>& boxes, glm::vec3 toLight,
                             const glm::mat4& lightViewProjection) {
    GLint bound = 0, viewport[4];
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, map.framebuffer);
    glViewport(0, 0, size_, size_);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The sides turned from the sun: a lit face then never meets its own depth (no acne).
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    program_.Use();
    glBindVertexArray(cubeArray_);
    for (const BoxDraw& box : boxes) {
        if (!Casts(box)) continue;
        // A mirrored model turns the cube inside out.
        glFrontFace(glm::determinant(glm::mat3(box.model)) < 0 ? GL_CW : GL_CCW);
        ShaderProgram::Set(lightModel_, lightViewProjection * box.model);
        glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr);
    }
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, unsigned(bound));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    // From clip space (-1..1) to the map's texture space and depth (0..1).
    const glm::mat4 toTexture =
        glm::translate(glm::mat4(1), glm::vec3(0.5f)) * glm::scale(glm::mat4(1), glm::vec3(0.5f));
    map.lightMatrix = toTexture * lightViewProjection;
    map.drawn = true;
    map.casters = casters_;
    map.toLight = toLight;
}

}  // namespace platform
