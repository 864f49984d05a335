/*
 * Puts a list of ten clickable rows on a test canvas and checks how it scrolls, by direct offset,
 * wheel and drag. The fixture lays the canvas out once, and each test then changes the offset or
 * sends pointer input and reads back rectangles, quads or the offset. Row clicks are gathered in
 * one shared string, so a test can tell which rows fired and in what order. Offsets are in
 * reference pixels while pointer positions and screen rectangles are in screen pixels with y
 * upwards, so 2 units of offset move a row by 1 pixel.
 */
#include <limits>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "canvas_test_support.h"
#include "platform/ui/button.h"
#include "platform/ui/panel.h"
#include "platform/ui/scroll_view.h"

namespace platform {
namespace {

// A 400 px high viewport at (100, 500) holding ten 100 px rows, anchored to its top; on a
// 540x960 screen, so one reference pixel is half a screen pixel.
class ScrollViewTest : public CanvasTest {
  protected:
    ScrollViewTest() : view(canvas.Root().AddChild<ScrollView>("list")) {
        PlaceAt(view, 100, 500, 600, 400);
        // Ten rows of 100 in a 400 high viewport leave 1000 - 400 = 600 as the largest offset.
        view.contentHeight = 1000;
        for (int i = 0; i < 10; ++i) {
            auto& row = view.AddChild<Button>("row" + std::to_string(i));
            // Both anchors sit on the top edge and span its width, so a width of 0 means full
            // width; row 3 starts 300 below the top.
            Place(row, {0, 1}, {1, 1}, {0.5f, 1}, {0, -100.0f * i}, {0, 100});
            row.onClick = [this, i] { clicked += std::to_string(i); };
        }
        canvas.Layout(540, 960);
    }

    // The result of Find is dereferenced unchecked, so i must be 0 to 9.
    Widget& Row(int i) { return *view.Find("row" + std::to_string(i)); }

    ScrollView& view;
    std::string clicked;
};

TEST_F(ScrollViewTest, OffsetStaysWithinTheContent) {
    struct Case {
        float content, requested, expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {1000, 300, 300}, {1000, 600, 600}, {1000, 900, 600}, {1000, -50, 0},
        {300, 100, 0},    {400, 1, 0},      {1000, nan, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.content << " " << c.requested);
        view.contentHeight = c.content;
        canvas.Layout(540, 960);
        view.SetScrollOffset(c.requested);
        EXPECT_FLOAT_EQ(view.ScrollOffset(), c.expected);
    }
    // NaN is the one request that logs; offsets that are merely out of range are clamped silently.
    EXPECT_THAT(Log::TakeRecent(), testing::ElementsAre(testing::HasSubstr("scroll offset")));
}

TEST_F(ScrollViewTest, ShrinkingContentPullsTheOffsetBackAtTheNextLayout) {
    view.SetScrollOffset(600);
    // Setting the height alone is not enough: the layout below clamps 600 to 500 - 400 = 100.
    view.contentHeight = 500;
    canvas.Layout(540, 960);
    EXPECT_FLOAT_EQ(view.ScrollOffset(), 100);
}

TEST_F(ScrollViewTest, TheOffsetMovesTheContentUp) {
    ExpectRectNear(Row(0).ScreenRect(), {50, 400, 300, 50});
    view.SetScrollOffset(250);
    canvas.Layout(540, 960);
    ExpectRectNear(Row(0).ScreenRect(), {50, 525, 300, 50});
    ExpectRectNear(Row(3).ScreenRect(), {50, 375, 300, 50});
}

TEST_F(ScrollViewTest, TheMouseWheelScrollsTheListUnderThePointer) {
    EXPECT_TRUE(canvas.Scroll({200, 350}, -2)) << "over a row: its list scrolls";
    EXPECT_FLOAT_EQ(view.ScrollOffset(), 2 * canvas.wheelStep);
    EXPECT_TRUE(canvas.Scroll({200, 350}, 1));
    EXPECT_FLOAT_EQ(view.ScrollOffset(), canvas.wheelStep);
    // A scroll that hits the end still counts as handled.
    EXPECT_TRUE(canvas.Scroll({200, 350}, 40));
    EXPECT_FLOAT_EQ(view.ScrollOffset(), 0) << "never past the top";
    EXPECT_FALSE(canvas.Scroll({10, 10}, -1)) << "no list under the pointer";
    view.SetActive(false);
    EXPECT_FALSE(canvas.Scroll({200, 350}, -1)) << "a hidden list stays";
    EXPECT_FLOAT_EQ(view.ScrollOffset(), 0);
}

TEST_F(ScrollViewTest, RowsOutsideTheViewportAreNeitherDrawnNorPressable) {
    // Content from 150 to 550 is visible, which cuts row 1 (100 to 200) and row 5 (500 to 600) in
    // half.
    view.SetScrollOffset(150);  // rows 1 to 5 are (partly) inside
    const std::vector<UiQuadDraw> quads = Quads(Draw(540, 960));
    EXPECT_EQ(quads.size(), 5u);  // the viewport itself is transparent
    EXPECT_TRUE(Row(0).Clipped());
    EXPECT_FALSE(Row(1).Clipped());
    EXPECT_TRUE(Row(6).Clipped());
    EXPECT_FALSE(canvas.Click(Row(0)));
    EXPECT_TRUE(canvas.Click(Row(2)));
    // Row 1 is half inside: only its visible half takes presses.
    const UiRect r = Row(1).ScreenRect();
    Tap({r.x + 10, r.y + r.h * 0.25f});
    Tap({r.x + 10, r.y + r.h * 0.75f});
    // The 2 comes from Click and the 1 from the lower tap at y 437.5; the upper one at 462.5 is
    // above the viewport's top edge at 450.
    EXPECT_EQ(clicked, "21");
}

// A row half inside would otherwise be drawn over whatever lies above the list (a title).
TEST_F(ScrollViewTest, WhatIsDrawnInsideTheViewportIsCutToIt) {
    auto& outside = canvas.Root().AddChild<Panel>("title");
    PlaceAt(outside, 100, 950, 600, 100);
    view.SetScrollOffset(150);
    const std::vector<UiQuadDraw> quads = Quads(Draw(540, 960));
    ASSERT_EQ(quads.size(), 6u);
    for (size_t i = 0; i < 5; ++i) {
        ASSERT_TRUE(quads[i].clip.has_value()) << i;
        // Window pixels count from the top, so the viewport's screen rectangle {50, 250, 300, 200}
        // is flipped to y = 510.
        ExpectRectNear(*quads[i].clip, {50, 960 - 250 - 200, 300, 200});  // window pixels
    }
    EXPECT_FALSE(quads[5].clip.has_value()) << "nothing cuts what lies outside the list";
}

TEST_F(ScrollViewTest, DraggingScrollsAndCancelsThePressedRow) {
    const glm::vec2 start = CentreOf(Row(1));
    canvas.PointerDown(start);
    EXPECT_TRUE(static_cast<Button&>(Row(1)).Pressed());
    canvas.PointerMove(start + glm::vec2(0, 12));  // past the threshold: the drag begins
    EXPECT_FALSE(static_cast<Button&>(Row(1)).Pressed());
    // The drag is measured from where it began, so the first 12 pixels don't scroll.
    EXPECT_FLOAT_EQ(view.ScrollOffset(), 0);
    canvas.PointerMove(start + glm::vec2(0, 62));  // 50 screen px = 100 reference px
    EXPECT_FLOAT_EQ(view.ScrollOffset(), 100);
    canvas.PointerMove(start + glm::vec2(0, 2000));
    EXPECT_FLOAT_EQ(view.ScrollOffset(), 600);
    canvas.PointerUp(start);
    // No move precedes the release, so its own position is applied: 12 pixels below the drag's
    // start, clamped to 0.
    EXPECT_FLOAT_EQ(view.ScrollOffset(), 0);  // dragging back down
    EXPECT_EQ(clicked, "");
}

TEST_F(ScrollViewTest, SmallMovesStillClick) {
    const glm::vec2 start = CentreOf(Row(2));
    canvas.PointerDown(start);
    // A move of 5 pixels stays below the drag threshold.
    canvas.PointerMove(start + glm::vec2(3, 4));
    canvas.PointerUp(start + glm::vec2(3, 4));
    EXPECT_EQ(clicked, "2");
    EXPECT_FLOAT_EQ(view.ScrollOffset(), 0);
}

TEST_F(ScrollViewTest, PressesOutsideTheViewportDoNotDragIt) {
    // The viewport ends at x = 350, so the pointer stays to the right of it throughout.
    canvas.PointerDown({400, 100});
    canvas.PointerMove({400, 300});
    canvas.PointerUp({400, 300});
    EXPECT_FLOAT_EQ(view.ScrollOffset(), 0);
}

}  // namespace
}  // namespace platform
