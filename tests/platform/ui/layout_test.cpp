/*
 * Checks how anchors, pivot, position and size become screen rectangles. The main test runs a
 * table of placements on a table of screens, with expected values written as a share of the canvas
 * plus an offset, so that it does not repeat the layout's own arithmetic. The others cover nested
 * widgets, local scale and damaged values. Screen rectangles are in screen pixels from the bottom
 * left, while Size stays in reference pixels and leaves out the local scale.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "canvas_test_support.h"
#include "platform/ui/panel.h"

namespace platform {
namespace {

// The canvas size is the screen divided by the scale: 900x1200 at 0.8333 gives 1080x1440, and at
// 0.625 gives 1440x1920.
struct Screen {
    int width, height;
    float match;
    float scale;     // the expected scale factor
    glm::vec2 size;  // the canvas in reference pixels
};

// Every expected rectangle is `fraction` of the canvas size plus `offset` (x, y, w, h), so
// one table serves every screen shape.
struct AnchorCase {
    // Also the key by which the widget is found again after layout, so it must be unique in the
    // table.
    const char* name;
    glm::vec2 anchorMin, anchorMax, pivot, position, size;
    glm::vec4 fraction;
    glm::vec4 offset;
};

const Screen kScreens[] = {
    {1080, 1920, 0, 1.0f, {1080, 1920}},
    {540, 960, 0, 0.5f, {1080, 1920}},
    {540, 960, 1, 0.5f, {1080, 1920}},
    {900, 1200, 0, 900.0f / 1080, {1080, 1440}},
    {900, 1200, 1, 1200.0f / 1920, {1440, 1920}},
};

// On an axis where the anchors differ, size is added to the span between them; where they meet, it
// is the size itself. The pivot decides which point of the widget sits at the position. "stretch
// inset" loses 40 in width, 20 on each side. In "top left, centre pivot" half the size is taken
// from the position: 60 - 50 = 10 and -40 - 25 = -65.
const AnchorCase kAnchorCases[] = {
    {"stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1, 1}, {0, 0, 0, 0}},
    {"stretch inset",
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {0, 0},
     {-40, -60},
     {0, 0, 1, 1},
     {20, 30, -40, -60}},
    {"stretch moved",
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {15, -25},
     {0, 0},
     {0, 0, 1, 1},
     {15, -25, 0, 0}},
    {"bottom left", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {0, 0, 0, 0}, {10, 20, 100, 50}},
    {"top right",
     {1, 1},
     {1, 1},
     {1, 1},
     {-10, -20},
     {100, 50},
     {1, 1, 0, 0},
     {-110, -70, 100, 50}},
    {"top left, centre pivot",
     {0, 1},
     {0, 1},
     {0.5f, 0.5f},
     {60, -40},
     {100, 50},
     {0, 1, 0, 0},
     {10, -65, 100, 50}},
    {"bottom right", {1, 0}, {1, 0}, {1, 0}, {-5, 5}, {200, 80}, {1, 0, 0, 0}, {-205, 5, 200, 80}},
    {"centre",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, 100},
     {200, 80},
     {0.5f, 0.5f, 0, 0},
     {-100, 60, 200, 80}},
    {"centre, top-left pivot",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, 1},
     {0, 0},
     {100, 50},
     {0.5f, 0.5f, 0, 0},
     {0, -50, 100, 50}},
    {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, -30}, {0, 120}, {0, 1, 1, 0}, {0, -150, 0, 120}},
    {"left column",
     {0, 0},
     {0, 1},
     {0, 0.5f},
     {40, 0},
     {300, -200},
     {0, 0, 0, 1},
     {40, 100, 300, -200}},
    {"middle half",
     {0.25f, 0.25f},
     {0.75f, 0.75f},
     {0.5f, 0.5f},
     {0, 0},
     {0, 0},
     {0.25f, 0.25f, 0.5f, 0.5f},
     {0, 0, 0, 0}},
};

TEST(CanvasLayout, AnchorsPivotsPositionsAndSizesOnEveryScreen) {
    for (const Screen& screen : kScreens) {
        // Each screen gets a new canvas, with its match value set before the layout that uses it.
        Canvas canvas;
        canvas.scaler.matchWidthOrHeight = screen.match;
        for (const AnchorCase& c : kAnchorCases) {
            Place(canvas.Root().AddChild<Panel>(c.name), c.anchorMin, c.anchorMax, c.pivot,
                  c.position, c.size);
        }
        canvas.Layout(screen.width, screen.height);
        // The expected rectangles below are multiplied by this scale, so a wrong one stops the
        // test instead of failing each case in turn.
        ASSERT_NEAR(canvas.ScaleFactor(), screen.scale, 1e-5f);
        EXPECT_NEAR(canvas.ReferenceSize().x, screen.size.x, 0.01f);
        EXPECT_NEAR(canvas.ReferenceSize().y, screen.size.y, 0.01f);
        for (const AnchorCase& c : kAnchorCases) {
            SCOPED_TRACE(testing::Message() << c.name << " on " << screen.width << "x"
                                            << screen.height << " match " << screen.match);
            // The size is given twice to form (width, height, width, height), so x and z scale
            // with the width, y and w with the height. For "top right" on 540x960, x is 1080 - 110
            // = 970, which is 485 on screen.
            const glm::vec4 ref = c.fraction * glm::vec4(screen.size, screen.size) + c.offset;
            const Widget& w = *canvas.Find(c.name);
            EXPECT_NEAR(w.Size().x, ref.z, 0.01f);
            EXPECT_NEAR(w.Size().y, ref.w, 0.01f);
            ExpectRectNear(canvas.ScreenRect(w),
                           {ref.x * screen.scale, ref.y * screen.scale, ref.z * screen.scale,
                            ref.w * screen.scale},
                           0.01f);
        }
    }
}

TEST_F(CanvasTest, ChildrenAreAnchoredInTheirParentsRectangle) {
    auto& parent = canvas.Root().AddChild<Panel>("parent");
    PlaceAt(parent, 100, 200, 400, 300);
    auto& child = parent.AddChild<Panel>("child");
    // The child's top right corner is 10 in from the parent's, at (390, 290). Taking off its size
    // gives (340, 250) within the parent.
    Place(child, {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 40});
    auto& fill = parent.AddChild<Panel>("fill");
    // Spans the full width less 20, so 380 wide and 10 in from the left, and the lower half of the
    // height, 150. The 540x960 screen halves these to 190 and 75.
    Place(fill, {0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-20, 0});
    canvas.Layout(540, 960);
    ExpectRectNear(child.ScreenRect(), {(100 + 340) * 0.5f, (200 + 250) * 0.5f, 25, 20});
    ExpectRectNear(fill.ScreenRect(), {110 * 0.5f, 100, 190, 75});
}

TEST_F(CanvasTest, LocalScaleGrowsWidgetAndChildrenAroundItsPivot) {
    auto& parent = canvas.Root().AddChild<Panel>("parent");
    PlaceAt(parent, 100, 100, 200, 100);
    // Moving the pivot alone would shift the panel, so the position moves with it and the unscaled
    // rectangle stays at 100, 100, 200, 100.
    parent.pivot = {0.5f, 0.5f};  // the pivot point is now (200, 150)
    parent.anchoredPosition = {200, 150};
    // Half the width, 100, doubles on each side of x 200, giving 0 to 400; half the height, 50,
    // triples around y 150, giving 0 to 300. The child starts at the grown corner and measures 20
    // by 30.
    parent.localScale = {2, 3};
    auto& child = parent.AddChild<Panel>("child");
    PlaceAt(child, 0, 0, 10, 10);
    canvas.Layout(1080, 1920);
    ExpectRectNear(parent.ScreenRect(), {0, 0, 400, 300});
    ExpectRectNear(child.ScreenRect(), {0, 0, 20, 30});
    // The size before scaling is what the game reads back.
    EXPECT_EQ(parent.Size(), glm::vec2(200, 100));

    // The left and right edges swap around x 200, which gives back the unscaled rectangle because
    // the pivot is in the middle.
    parent.localScale = {-1, 1};  // mirrored: still a positive-size rectangle
    canvas.Layout(1080, 1920);
    ExpectRectNear(parent.ScreenRect(), {100, 100, 200, 100});
}

TEST_F(CanvasTest, DamagedLayoutValuesUseDefaultsAndWarnOncePerWidget) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto& broken = canvas.Root().AddChild<Panel>("broken");
    PlaceAt(broken, 10, 10, 100, 100);
    // One bad component discards the whole vector: the good y of 5 is dropped too, and the panel
    // lands at 0, 0. The infinite scale falls back to 1.
    broken.anchoredPosition = {nan, 5};
    broken.localScale = {std::numeric_limits<float>::infinity(), 1};
    for (int frame = 0; frame < 3; ++frame) canvas.Layout(1080, 1920);
    ExpectRectNear(broken.ScreenRect(), {0, 0, 100, 100});
    // Two damaged fields over three layouts still give a single line, naming the widget and the
    // position.
    EXPECT_THAT(Log::TakeRecent(),
                testing::ElementsAre(testing::AllOf(testing::HasSubstr("'broken'"),
                                                    testing::HasSubstr("anchoredPosition"))));
}

}  // namespace
}  // namespace platform
