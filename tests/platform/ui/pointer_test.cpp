/*
 * Sends pointer downs, moves and ups at fixed screen points to a canvas and checks when a button's
 * click handler runs. The fixture builds one button inside a full-screen group, and its handler
 * raises the clicks counter that the tests read. A test changes the tree, lays it out again where
 * positions matter, then goes through the pointer calls or through Canvas::Click. Both routes end
 * in the same handler and are held to the same rules: a hidden, disabled or covered button must
 * not click.
 */
#include <stdexcept>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "canvas_test_support.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"

namespace platform {
namespace {

// A 200x100 button at (100, 100) on a 1080x1920 screen, counting its clicks.
class ButtonTest : public CanvasTest {
  protected:
    // group is a reference, so it has to be bound in the initialiser list before the body uses it.
    ButtonTest() : group(canvas.Root().AddChild<Panel>("group")) {
        Place(group, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        // Without this the group would be hit wherever the button is not, and the point outside
        // would no longer be over nothing.
        group.raycastTarget = false;
        button = &group.AddChild<Button>("button");
        PlaceAt(*button, 100, 100, 200, 100);
        button->onClick = [this] { ++clicks; };
        canvas.Layout(1080, 1920);
    }

    // Goes in after the group, so it is drawn above the button. It spans x 150 to 250 and y 120 to
    // 170, which takes in the point inside but leaves the button's lower left corner free.
    Panel& Cover(bool blocks) {
        auto& cover = canvas.Root().AddChild<Panel>("cover");
        PlaceAt(cover, 150, 120, 100, 50);
        cover.color = {0, 0, 0, 0};  // invisible, yet it blocks while it is a target
        cover.raycastTarget = blocks;
        canvas.Layout(1080, 1920);
        return cover;
    }

    // The centre of the button, which spans x 100 to 300 and y 100 to 200.
    const glm::vec2 inside{200, 150};
    const glm::vec2 outside{600, 600};
    Panel& group;  // the whole screen, drawn before the button
    Button* button = nullptr;
    int clicks = 0;
};

// The release lands at (230, 160), still over the button, so press and release need not share a
// point.
TEST_F(ButtonTest, PressAndReleaseOverTheButtonClicksOnce) {
    canvas.PointerDown(inside);
    EXPECT_EQ(clicks, 0);  // nothing happens before the release
    canvas.PointerUp(inside + glm::vec2(30, 10));
    EXPECT_EQ(clicks, 1);
    canvas.PointerUp(inside);  // a second release without a press
    EXPECT_EQ(clicks, 1);
}

// A click needs both ends over the button: the first gesture has only the press there, the second
// only the release.
TEST_F(ButtonTest, ReleaseOutsideCancelsAndPressOutsideNeverClicks) {
    canvas.PointerDown(inside);
    canvas.PointerMove(outside);
    canvas.PointerUp(outside);
    canvas.PointerDown(outside);
    canvas.PointerMove(inside);
    canvas.PointerUp(inside);
    EXPECT_EQ(clicks, 0);
}

// Pressed() is true only while the pointer is held and over the button. Leaving does not end the
// hold, which is why coming back restores it.
TEST_F(ButtonTest, PressedLookFollowsThePointerWhileHeld) {
    EXPECT_FALSE(button->Pressed());
    canvas.PointerDown(inside);
    EXPECT_TRUE(button->Pressed());
    canvas.PointerMove(outside);
    EXPECT_FALSE(button->Pressed());
    canvas.PointerMove(inside);  // back over it: releasing here still clicks
    EXPECT_TRUE(button->Pressed());
    canvas.PointerUp(inside);
    EXPECT_FALSE(button->Pressed());
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, OnlyShownInteractableButtonsClick) {
    struct Case {
        const char* name;
        bool buttonActive, groupActive, interactable;
        bool clicks;
    };
    const Case cases[] = {
        {"usable", true, true, true, true},
        {"inactive", false, true, true, false},
        {"parent inactive", true, false, true, false},
        {"not interactable", true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        button->SetActive(c.buttonActive);
        group.SetActive(c.groupActive);
        button->interactable = c.interactable;
        canvas.Layout(1080, 1920);
        // The cases share one button, and a usable one leaves the counter at 2.
        clicks = 0;
        Tap(inside);
        EXPECT_EQ(clicks, c.clicks ? 1 : 0);
        EXPECT_EQ(canvas.Click(*button), c.clicks);
        // The tap and the direct click each count once, so a usable button reaches 2 and the
        // others stay at 0.
        EXPECT_EQ(clicks, c.clicks ? 2 : 0);
    }
}

TEST_F(ButtonTest, HidingTheButtonWhileHeldCancelsTheClick) {
    canvas.PointerDown(inside);
    button->SetActive(false);
    canvas.PointerUp(inside);
    // Shown again before the checks, so Pressed() cannot be false merely because the button is
    // hidden.
    button->SetActive(true);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->Pressed());
}

TEST_F(ButtonTest, ARaycastTargetDrawnAboveBlocksTheButton) {
    Cover(true);
    Tap(inside);
    EXPECT_EQ(clicks, 0);
    // Refused although a corner is still free: the cover lies over the button's centre.
    EXPECT_FALSE(canvas.Click(*button));
    Tap({120, 110});  // the part of the button the cover leaves free
    EXPECT_EQ(clicks, 1);
}

// The caption fills the button and is now the topmost target, yet both the tap and the direct
// click must reach the button's handler, giving 2.
TEST_F(ButtonTest, NonTargetsAndWidgetsDrawnBelowDoNotBlock) {
    Cover(false);
    group.raycastTarget = true;  // drawn before its children, so under the button
    auto& caption = button->AddChild<Label>("caption");
    Place(caption, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    caption.raycastTarget = true;  // a press on the caption goes to its button
    canvas.Layout(1080, 1920);
    Tap(inside);
    EXPECT_TRUE(canvas.Click(*button));
    EXPECT_EQ(clicks, 2);
}

// The front button has the same rectangle and is drawn later. The sum is 0 only if neither handler
// ran, so the press was not passed down.
TEST_F(ButtonTest, NotInteractableStillBlocksWhatIsBelow) {
    auto& front = canvas.Root().AddChild<Button>("front");
    PlaceAt(front, 100, 100, 200, 100);
    front.interactable = false;
    int frontClicks = 0;
    front.onClick = [&] { ++frontClicks; };
    canvas.Layout(1080, 1920);
    Tap(inside);
    EXPECT_EQ(clicks + frontClicks, 0);
}

TEST_F(ButtonTest, PointerOverRaycastTarget) {
    EXPECT_TRUE(canvas.IsPointerOverRaycastTarget(inside));
    EXPECT_FALSE(canvas.IsPointerOverRaycastTarget(outside));
    // Edges: the left and bottom belong to the button, the right and top to what is next.
    EXPECT_TRUE(canvas.IsPointerOverRaycastTarget({100, 100}));
    // The right edge is 100 + 200 = 300 and the top edge 100 + 100 = 200; both are just outside.
    EXPECT_FALSE(canvas.IsPointerOverRaycastTarget({300, 150}));
    EXPECT_FALSE(canvas.IsPointerOverRaycastTarget({200, 200}));
    group.SetActive(false);
    EXPECT_FALSE(canvas.IsPointerOverRaycastTarget(inside));
}

// The handler destroys the button that owns it while it is still running, so the canvas has to get
// through the rest of the click without that button.
TEST_F(ButtonTest, AClickMayDestroyItsOwnButton) {
    button->onClick = [this] {
        ++clicks;
        group.ClearChildren();
    };
    Tap(inside);
    EXPECT_EQ(clicks, 1);
    // button dangles from here on, so the check goes by name.
    EXPECT_EQ(canvas.Find("button"), nullptr);
    Tap(inside);  // nothing left to press
    EXPECT_EQ(clicks, 1);
}

// The canvas still has a press in progress when its widget goes away. The release comes where the
// button used to be and must find nothing.
TEST_F(ButtonTest, DestroyingTheHeldButtonIsHarmless) {
    canvas.PointerDown(inside);
    group.ClearChildren();
    canvas.PointerMove(outside);
    canvas.PointerUp(inside);
    EXPECT_EQ(clicks, 0);
}

// No Layout call stands between placing the button and clicking it, so Click has to work out the
// position itself.
TEST_F(ButtonTest, ClickLaysOutWidgetsBuiltJustBefore) {
    auto& late = canvas.Root().AddChild<Button>("late");
    PlaceAt(late, 500, 500, 100, 100);
    bool clicked = false;
    late.onClick = [&] { clicked = true; };
    EXPECT_TRUE(canvas.Click(late));
    EXPECT_TRUE(clicked);
}

TEST_F(ButtonTest, ClickOnAWidgetOfAnotherCanvasIsRefused) {
    Canvas other;
    auto& stranger = other.Root().AddChild<Button>("stranger");
    EXPECT_FALSE(canvas.Click(stranger));
    EXPECT_THAT(Log::TakeRecent(), testing::ElementsAre(testing::HasSubstr("'stranger'")));
}

TEST_F(ButtonTest, AHandlerThatThrowsIsLoggedAndTheNextClickStillLands) {
    // Empties the log, because the check below wants exactly two lines, one for each click.
    Log::TakeRecent();
    button->onClick = [this] {
        ++clicks;
        throw std::runtime_error("the service refused");
    };
    // The exception must stop inside the canvas on both routes, the pointer release here and the
    // direct click after it, which still returns true.
    canvas.PointerDown(inside);
    canvas.PointerUp(inside);
    EXPECT_TRUE(canvas.Click(*button));
    EXPECT_EQ(clicks, 2);
    EXPECT_THAT(Log::TakeRecent(), testing::ElementsAre(testing::HasSubstr("the service refused"),
                                                        testing::HasSubstr("the service refused")));
    EXPECT_FALSE(button->Pressed());
}

}  // namespace
}  // namespace platform
