#include "platform/render/internal/ribbon_geometry.h"

#include <cmath>

namespace platform {
namespace {

// Points closer than this to the previous one add no direction, only noise.
constexpr float kMinPointSpacing = 1e-4f;
// The oldest end of a trail keeps this share of the width so it thins out rather than
// ending in a spike.
constexpr float kTrailTailWidth = 0.35f;

bool Finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void AppendQuad(const RibbonVertex& a0, const RibbonVertex& a1, const RibbonVertex& b0,
                const RibbonVertex& b1, std::vector<RibbonVertex>& out) {
    out.insert(out.end(), {a0, a1, b1, a0, b1, b0});
}

std::vector<glm::vec3> DistinctPoints(const std::vector<glm::vec3>& points) {
    std::vector<glm::vec3> kept;
    kept.reserve(points.size());
    for (const glm::vec3& p : points) {
        if (!Finite(p)) continue;
        if (kept.empty() || glm::length(p - kept.back()) > kMinPointSpacing) kept.push_back(p);
    }
    return kept;
}

glm::vec3 TangentAt(const std::vector<glm::vec3>& p, size_t i) {
    size_t before = i == 0 ? 0 : i - 1;
    size_t after = i + 1 < p.size() ? i + 1 : i;
    return glm::normalize(p[after] - p[before]);
}

// The direction across the ribbon at a point: perpendicular to the trail and to the view ray,
// so the ribbon shows its face. When the trail runs straight at the camera any perpendicular
// does; the previous one keeps the strip from twisting.
glm::vec3 SideAt(glm::vec3 tangent, glm::vec3 toCamera, glm::vec3 previous) {
    glm::vec3 side = glm::cross(tangent, toCamera);
    if (glm::length(side) < 1e-5f) {
        side = previous;
        if (glm::length(side) < 1e-5f) side = glm::cross(tangent, glm::vec3(0, 1, 0));
        if (glm::length(side) < 1e-5f) side = glm::cross(tangent, glm::vec3(1, 0, 0));
    }
    side = glm::normalize(side);
    if (glm::dot(side, previous) < 0) side = -side;
    return side;
}

}  // namespace

void AppendLineRibbon(const LineDraw& line, std::vector<RibbonVertex>& out) {
    if (!Finite(line.from) || !Finite(line.to) || !(line.width > 0)) return;
    glm::vec3 side = glm::cross(line.to - line.from, glm::vec3(0, 1, 0));
    if (glm::length(side) < kMinPointSpacing) return;
    side = glm::normalize(side) * (0.5f * line.width);
    RibbonVertex a0{line.from - side, line.color, -1}, a1{line.from + side, line.color, 1};
    RibbonVertex b0{line.to - side, line.color, -1}, b1{line.to + side, line.color, 1};
    AppendQuad(a0, a1, b0, b1, out);
}

void AppendTrailRibbon(const TrailDraw& trail, glm::vec3 cameraPosition,
                       std::vector<RibbonVertex>& out) {
    if (!(trail.width > 0)) return;
    std::vector<glm::vec3> p = DistinctPoints(trail.points);
    if (p.size() < 2) return;

    std::vector<float> travelled(p.size(), 0.0f);
    for (size_t i = 1; i < p.size(); ++i)
        travelled[i] = travelled[i - 1] + glm::length(p[i] - p[i - 1]);
    float total = travelled.back();

    glm::vec3 previousSide(0);
    RibbonVertex last0{}, last1{};
    for (size_t i = 0; i < p.size(); ++i) {
        float t = travelled[i] / total;  // 0 at the oldest point, 1 at the newest
        glm::vec3 toCamera = cameraPosition - p[i];
        if (glm::length(toCamera) < 1e-5f) toCamera = glm::vec3(0, 1, 0);
        glm::vec3 side = SideAt(TangentAt(p, i), glm::normalize(toCamera), previousSide);
        previousSide = side;
        float halfWidth = 0.5f * trail.width * (kTrailTailWidth + (1 - kTrailTailWidth) * t);
        glm::vec4 color(glm::vec3(trail.color), trail.color.a * t);
        RibbonVertex v0{p[i] - side * halfWidth, color, -1}, v1{p[i] + side * halfWidth, color, 1};
        if (i > 0) AppendQuad(last0, last1, v0, v1, out);
        last0 = v0;
        last1 = v1;
    }
}

}  // namespace platform
