/*
 * Turns a rectangle and a fill share into a list of plain triangles appended to the caller's
 * vector. The public function turns away unusable input first, so the helpers can divide by width
 * and height, and then picks a box or a pie. Vertices get their local coordinates from the whole
 * rectangle, even when only part of it is filled.
 */
#include "platform/render/internal/ui_geometry.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr float kTurn = 6.28318530718f;

UiVertex At(const UiRect& r, glm::vec2 p) {
    return {p, (p - glm::vec2(r.x, r.y)) / glm::vec2(r.w, r.h)};
}

void AppendBox(const UiRect& r, float width, std::vector<UiVertex>& out) {
    UiVertex tl = At(r, {r.x, r.y}), tr = At(r, {r.x + width, r.y});
    UiVertex bl = At(r, {r.x, r.y + r.h}), br = At(r, {r.x + width, r.y + r.h});
    out.insert(out.end(), {tl, tr, br, tl, br, bl});
}

// Where the ray from the centre at `angle` (clockwise from 12 o'clock, y down) leaves the rect.
glm::vec2 BorderPoint(glm::vec2 centre, glm::vec2 half, float angle) {
    glm::vec2 dir(std::sin(angle), -std::cos(angle));
    // Distance along the ray to the vertical sides. A ray parallel to them gets infinity, so the
    // other distance wins: with half (50, 20) at 3 o'clock, tx is 50 and ty infinite.
    float tx = std::abs(dir.x) > 1e-6f ? half.x / std::abs(dir.x) : INFINITY;
    float ty = std::abs(dir.y) > 1e-6f ? half.y / std::abs(dir.y) : INFINITY;
    return centre + dir * std::min(tx, ty);
}

void AppendPie(const UiRect& r, float fill, std::vector<UiVertex>& out) {
    glm::vec2 half(0.5f * r.w, 0.5f * r.h);
    glm::vec2 centre = glm::vec2(r.x, r.y) + half;
    float end = fill * kTurn;
    float cornerAngle = std::atan2(half.x, half.y);  // top-right corner, clockwise from 12
    const float corners[] = {cornerAngle, kTurn / 2 - cornerAngle, kTurn / 2 + cornerAngle,
                             kTurn - cornerAngle};
    const glm::vec2 cornerPoints[] = {centre + glm::vec2(half.x, -half.y), centre + half,
                                      centre + glm::vec2(-half.x, half.y), centre - half};

    glm::vec2 previous = BorderPoint(centre, half, 0);
    auto fan = [&](glm::vec2 next) {
        out.insert(out.end(), {At(r, centre), At(r, previous), At(r, next)});
        previous = next;
    };
    // For a square at fill 0.5 the corners at 45 and 135 degrees are passed, then the closing
    // triangle ends at 6 o'clock.
    for (int i = 0; i < 4 && corners[i] < end; ++i) fan(cornerPoints[i]);
    fan(BorderPoint(centre, half, end));
}

}  // namespace

void AppendUiQuadGeometry(const UiRect& rect, float fill, bool radial, std::vector<UiVertex>& out) {
    if (!(rect.w > 0) || !(rect.h > 0) || !std::isfinite(rect.x) || !std::isfinite(rect.y) ||
        !std::isfinite(rect.w) || !std::isfinite(rect.h)) {
        return;
    }
    // std::clamp would let NaN through, so it is replaced first.
    if (std::isnan(fill)) fill = 1;
    fill = std::clamp(fill, 0.0f, 1.0f);
    if (fill <= 0) return;
    if (fill >= 1) {
        AppendBox(rect, rect.w, out);
    } else if (radial) {
        AppendPie(rect, fill, out);
    } else {
        AppendBox(rect, rect.w * fill, out);
    }
}

}  // namespace platform
