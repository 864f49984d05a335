#pragma once

#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "platform/render/render_frame.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widget.h"

namespace platform {

/// Places a widget with explicit anchors, pivot, position and size (reference pixels).
inline void Place(Widget& w, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                  glm::vec2 position, glm::vec2 size) {
    w.anchorMin = anchorMin;
    w.anchorMax = anchorMax;
    w.pivot = pivot;
    w.anchoredPosition = position;
    w.sizeDelta = size;
}

/// Places a widget by its bottom-left corner in its parent's rectangle.
inline void PlaceAt(Widget& w, float x, float y, float width, float height) {
    Place(w, {0, 0}, {0, 0}, {0, 0}, {x, y}, {width, height});
}

inline glm::vec2 CentreOf(const Widget& w) {
    const UiRect& r = w.ScreenRect();
    return {r.x + r.w / 2, r.y + r.h / 2};
}

inline void ExpectRectNear(const UiRect& actual, const UiRect& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
    EXPECT_NEAR(actual.h, expected.h, tolerance);
}

inline std::vector<UiQuadDraw> Quads(const std::vector<UiDraw>& draws) {
    std::vector<UiQuadDraw> out;
    for (const UiDraw& d : draws) {
        if (const auto* q = std::get_if<UiQuadDraw>(&d.item)) out.push_back(*q);
    }
    return out;
}

inline std::vector<UiTextDraw> Texts(const std::vector<UiDraw>& draws) {
    std::vector<UiTextDraw> out;
    for (const UiDraw& d : draws) {
        if (const auto* t = std::get_if<UiTextDraw>(&d.item)) out.push_back(*t);
    }
    return out;
}

/// A canvas on a 1080x1920 screen (scale 1) with a quiet log.
class CanvasTest : public testing::Test {
  protected:
    CanvasTest() {
        Log::SetEcho(false);
        Log::TakeRecent();
        canvas.Layout(1080, 1920);
    }

    std::vector<UiDraw> Draw(int w = 1080, int h = 1920) {
        std::vector<UiDraw> out;
        canvas.AppendDraws(out, w, h);
        return out;
    }

    /// A full press and release at one point.
    void Tap(glm::vec2 p) {
        canvas.PointerDown(p);
        canvas.PointerUp(p);
    }

    Canvas canvas;
};

}  // namespace platform
