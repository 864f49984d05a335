#pragma once

#include <glm/glm.hpp>

#include "platform/render/render_frame.h"

namespace platform {

/// Maps one widget coordinate frame (reference pixels) to screen pixels (bottom-left origin).
/// Widgets only ever scale and move, so an offset and a per-axis scale are enough.
struct LayoutFrame {
    glm::vec2 offset{0};
    glm::vec2 scale{1};

    glm::vec2 Apply(glm::vec2 p) const { return offset + scale * p; }

    /// The frame of a widget's content: this frame scaled by `factor` around `pivot`.
    LayoutFrame ScaledAround(glm::vec2 pivot, glm::vec2 factor) const {
        return {offset + scale * (pivot - factor * pivot), scale * factor};
    }
    /// This frame with its content moved by `shift` (before scaling).
    LayoutFrame Shifted(glm::vec2 shift) const { return {offset + scale * shift, scale}; }

    /// The screen rectangle of a rectangle of this frame; a negative scale mirrors it, so the
    /// result is put back into min-corner and positive-size form.
    UiRect MapRect(glm::vec2 min, glm::vec2 size) const {
        const glm::vec2 a = Apply(min);
        const glm::vec2 b = Apply(min + size);
        const glm::vec2 lo = glm::min(a, b);
        const glm::vec2 hi = glm::max(a, b);
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
};

/// Whether `p` lies inside `r`; the right and top edges belong to the next rectangle, so two
/// widgets side by side never both take a point.
inline bool RectContains(const UiRect& r, glm::vec2 p) {
    return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

/// Whether two rectangles share any point, edges included.
inline bool RectsTouch(const UiRect& a, const UiRect& b) {
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

/// The common part of two rectangles; zero-sized when they are apart.
inline UiRect IntersectRects(const UiRect& a, const UiRect& b) {
    const float x0 = glm::max(a.x, b.x), y0 = glm::max(a.y, b.y);
    const float x1 = glm::min(a.x + a.w, b.x + b.w), y1 = glm::min(a.y + a.h, b.y + b.h);
    return {x0, y0, glm::max(0.0f, x1 - x0), glm::max(0.0f, y1 - y0)};
}

}  // namespace platform
