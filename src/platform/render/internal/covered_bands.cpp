#include "platform/render/internal/covered_bands.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

struct Rows {
    float from, to;  // window pixels from the top
};

// The rows a quad hides edge to edge, if it hides any.
bool Hides(const UiQuadDraw& q, float scale, int width, Rows& rows) {
    if (!q.sprite.empty() || q.clip || q.radialFill || !(q.fill >= 1.0f) || !(q.color.a >= 1.0f) ||
        q.cornerRadius > 0.0f)
        return false;
    const float x0 = q.rect.x * scale, x1 = (q.rect.x + q.rect.w) * scale;
    rows = {q.rect.y * scale, (q.rect.y + q.rect.h) * scale};
    return std::isfinite(x0) && std::isfinite(x1) && std::isfinite(rows.from) &&
           std::isfinite(rows.to) && x0 <= 0.0f && x1 >= float(width) && rows.to > rows.from;
}

}  // namespace

CoveredBands FindCoveredBands(const std::vector<UiDraw>& ui, float scale, int width, int height) {
    std::vector<Rows> hidden;
    for (const UiDraw& d : ui) {
        Rows rows{};
        if (const auto* q = std::get_if<UiQuadDraw>(&d.item); q && Hides(*q, scale, width, rows))
            hidden.push_back(rows);
    }
    // Grow each band from its edge for as long as a panel starts within it.
    float top = 0.0f, bottom = float(height);
    for (bool grew = true; grew;) {
        grew = false;
        for (const Rows& r : hidden) {
            if (r.from <= top && r.to > top) top = r.to, grew = true;
            if (r.to >= bottom && r.from < bottom) bottom = r.from, grew = true;
        }
    }
    // Whole pixels only: a row a panel covers in part still shows the scene through its edge.
    CoveredBands bands{std::clamp(int(std::floor(top)), 0, height),
                       std::clamp(height - int(std::ceil(bottom)), 0, height)};
    if (bands.top + bands.bottom >= height) return {};  // a full-screen panel: keep it simple
    return bands;
}

}  // namespace platform
