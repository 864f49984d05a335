/*
 * Drives a dropdown through its canvas: opening the list, choosing, closing, and drawing it over
 * the other widgets. The canvas knows which list is open and the dropdown reports the same through
 * IsOpen, so the tests look at both. The fixture places a button behind the open list and counts
 * its clicks, which shows whether a press went to the list or through it.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "canvas_test_support.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"

namespace platform {
namespace {

// Adds a dropdown with three options and records each value it reports, in order.
class DropdownTest : public CanvasTest {
  protected:
    DropdownTest() {
        // A button first, so that the open list lies over it.
        auto& under = canvas.Root().AddChild<Button>("under");
        // The button covers y 500 to 1000. The open list takes 700 to 1000, so the options lie
        // wholly over it, with a strip from 500 to 700 left uncovered.
        PlaceAt(under, 100, 500, 400, 500);
        under.onClick = [this] { ++underClicks; };
        dropdown = &canvas.Root().AddChild<Dropdown>("language");
        PlaceAt(*dropdown, 100, 1000, 400, 100);
        dropdown->options = {"English", "日本語", "한국어"};
        dropdown->onValueChanged = [this](int v) { chosen.push_back(v); };
        canvas.Layout(1080, 1920);
    }

    // Belongs to the canvas tree; this is a plain pointer to it, good while the widget stays in
    // the tree.
    Dropdown* dropdown = nullptr;
    std::vector<int> chosen;
    int underClicks = 0;
};

TEST_F(DropdownTest, ChoosingAnOptionSetsTheValueAndCallsBack) {
    EXPECT_TRUE(canvas.ChooseOption(*dropdown, 2));
    EXPECT_EQ(dropdown->value, 2);
    EXPECT_EQ(chosen, (std::vector<int>{2}));
    EXPECT_FALSE(dropdown->IsOpen());
    EXPECT_EQ(underClicks, 0);  // the option lay over the button; the button got nothing
}

TEST_F(DropdownTest, ChoosingTheCurrentValueDoesNotCallBack) {
    // The value starts at 0. Choosing it again counts as a success and closes the list, but
    // nothing has changed, so there is no callback.
    EXPECT_TRUE(canvas.ChooseOption(*dropdown, 0));
    EXPECT_TRUE(chosen.empty());
    EXPECT_FALSE(dropdown->IsOpen());
}

TEST_F(DropdownTest, ChoosingIsRefusedWhenThePlayerCouldNotDoIt) {
    // Valid indices are 0 to 2. A refused choice must not leave the list open behind it.
    EXPECT_FALSE(canvas.ChooseOption(*dropdown, 3));  // no such option
    EXPECT_FALSE(dropdown->IsOpen());
    dropdown->interactable = false;
    EXPECT_FALSE(canvas.ChooseOption(*dropdown, 1));
    dropdown->interactable = true;
    dropdown->options.clear();  // nothing to open
    EXPECT_FALSE(canvas.ChooseOption(*dropdown, 0));
    EXPECT_TRUE(chosen.empty());
}

TEST_F(DropdownTest, TheListOpensBelowAndOptionsStackDownwards) {
    ASSERT_TRUE(canvas.Click(*dropdown));
    ASSERT_TRUE(dropdown->IsOpen());
    EXPECT_EQ(canvas.OpenDropdown(), dropdown);
    // Option 0 is at the top, touching the dropdown's lower edge, so the bottom edges are at 900,
    // 800 and 700.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(canvas.OptionRect(i).has_value());
        ExpectRectNear(*canvas.OptionRect(i), {100, 1000 - 100.0f * (i + 1), 400, 100});
    }
    EXPECT_FALSE(canvas.OptionRect(-1).has_value());
    EXPECT_FALSE(canvas.OptionRect(3).has_value());
}

TEST_F(DropdownTest, TheListOpensAboveWhenThereIsNoRoomBelow) {
    // Three items of 80 need 240, but there are 100 below the dropdown, so the list starts at its
    // upper edge, y 200. It ends at 440, which puts option 0 at 440 - 80 = 360.
    dropdown->itemHeight = 80;
    PlaceAt(*dropdown, 100, 100, 400, 100);
    ASSERT_TRUE(canvas.Click(*dropdown));
    ExpectRectNear(dropdown->ListRect(1920), {100, 200, 400, 240});
    ExpectRectNear(*canvas.OptionRect(0), {100, 360, 400, 80});
}

TEST_F(DropdownTest, PressingOutsideTheOpenListOnlyClosesIt) {
    ASSERT_TRUE(canvas.Click(*dropdown));
    EXPECT_TRUE(canvas.IsPointerOverRaycastTarget({1000, 1800}));  // the list covers all
    EXPECT_FALSE(canvas.Click(*canvas.Find("under")));             // scripts cannot reach past it
    // The first tap is used up by closing the list. The same tap repeated then reaches the button.
    Tap({300, 600});                                               // on the button, below the list
    EXPECT_FALSE(dropdown->IsOpen());
    EXPECT_EQ(underClicks, 0);
    Tap({300, 600});
    EXPECT_EQ(underClicks, 1);
}

TEST_F(DropdownTest, ReleasingOnAnotherOptionChoosesNothing) {
    ASSERT_TRUE(canvas.Click(*dropdown));
    // Press and release must fall on the same option. This slip from one to another chooses
    // nothing, and the list stays open for the tap at 850, on option 1.
    canvas.PointerDown({300, 950});  // option 0
    canvas.PointerUp({300, 750});    // option 2
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(dropdown->IsOpen());
    Tap({300, 850});
    EXPECT_EQ(chosen, (std::vector<int>{1}));
}

TEST_F(DropdownTest, HidingTheDropdownClosesItsList) {
    ASSERT_TRUE(canvas.Click(*dropdown));
    dropdown->SetActive(false);
    // No pointer event comes in between: hiding the dropdown and laying out again must be enough
    // to close the list.
    canvas.Layout(1080, 1920);
    EXPECT_EQ(canvas.OpenDropdown(), nullptr);
    EXPECT_FALSE(dropdown->IsOpen());
}

TEST_F(DropdownTest, TheOpenListIsDrawnOverEverything) {
    auto& later = canvas.Root().AddChild<Button>("later");  // drawn after the dropdown
    later.color = {0, 0, 1, 1};
    // Picks both the caption text and the highlighted row. Option 1 spans y 800 to 900 from the
    // bottom, so its window rectangle starts at 1920 - 900 = 1020.
    dropdown->value = 1;
    ASSERT_TRUE(canvas.Click(*dropdown));
    const std::vector<UiDraw> draws = Draw();
    const std::vector<UiTextDraw> texts = Texts(draws);
    // The caption, then the three options after every widget.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].text, "日本語");
    EXPECT_EQ(texts[1].text, "English");
    EXPECT_EQ(texts[3].text, "한국어");
    const std::vector<UiQuadDraw> quads = Quads(draws);
    ASSERT_EQ(quads.size(), 5u);  // under, dropdown, later, list, highlight of the value
    EXPECT_EQ(quads[2].color, later.color);
    EXPECT_EQ(quads[3].color, dropdown->listColor);
    EXPECT_EQ(quads[4].color, dropdown->selectedColor);
    ExpectRectNear(quads[4].rect, {100, 1920 - 900, 400, 100});  // option 1, window pixels
}

TEST_F(DropdownTest, AValueOutsideTheOptionsShowsNoCaptionAndWarnsOnce) {
    dropdown->value = 7;
    // Draws twice so that a warning repeated on each draw would fail the match below, which
    // accepts exactly one line.
    Draw();
    EXPECT_TRUE(Texts(Draw()).empty());
    EXPECT_THAT(Log::TakeRecent(), testing::ElementsAre(testing::HasSubstr("'language'")));
}

}  // namespace
}  // namespace platform
