/*
 * Checks visibility, lookup and removal on a small widget tree. Three widgets share the name
 * "title" at different depths, so a lookup shows by its result which order it searched in. Find
 * walks the whole subtree, while FindPath takes one direct child per name. Parents own their
 * children, so the fixture's references are good only until a test removes the widgets behind
 * them.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"
#include "platform/ui/widget.h"

namespace platform {
namespace {

class WidgetTree : public testing::Test {
  protected:
    // root
    //   menu
    //     title (Label)
    //     buttons
    //       play (Button)
    //       title (Panel)   <- a second "title", deeper and later
    //   title (Panel)
    WidgetTree()
        : menu(root.AddChild<Widget>("menu")),
          menuTitle(menu.AddChild<Label>("title")),
          buttons(menu.AddChild<Widget>("buttons")),
          play(buttons.AddChild<Button>("play")),
          deepTitle(buttons.AddChild<Panel>("title")),
          lateTitle(root.AddChild<Panel>("title")) {}

    // Has to stay first: members are initialised in the order declared here, and each reference
    // below is bound from a parent above it.
    Widget root{"root"};
    Widget& menu;
    Label& menuTitle;
    Widget& buttons;
    Button& play;
    Panel& deepTitle;
    Panel& lateTitle;
};

TEST_F(WidgetTree, ShownNeedsTheWidgetAndEveryParentActive) {
    EXPECT_TRUE(play.Shown());
    menu.SetActive(false);
    // Hiding a parent leaves the child's own flag alone, so showing the parent again restores the
    // child without further calls.
    EXPECT_TRUE(play.ActiveSelf());
    EXPECT_FALSE(play.Shown());
    EXPECT_FALSE(buttons.Shown());
    EXPECT_TRUE(lateTitle.Shown());
    menu.SetActive(true);
    play.SetActive(false);
    EXPECT_FALSE(play.Shown());
    EXPECT_TRUE(buttons.Shown());
}

// A branch is finished before the next one starts. From root the label under menu is therefore
// found before the panel directly under root, although that panel is less deep.
TEST_F(WidgetTree, FindSearchesDepthFirstInDrawOrder) {
    EXPECT_EQ(root.Find("title"), &menuTitle);
    EXPECT_EQ(buttons.Find("title"), &deepTitle);
    EXPECT_EQ(root.Find("play"), &play);
    EXPECT_EQ(root.Find("root"), nullptr);  // only what lies under it
    EXPECT_EQ(root.Find("missing"), nullptr);
    EXPECT_EQ(root.Find<Button>("play"), &play);
    EXPECT_EQ(root.Find<Button>("title"), nullptr);  // the first "title" is a label
}

TEST_F(WidgetTree, FindPathFollowsDirectChildren) {
    EXPECT_EQ(root.FindPath("menu.buttons.play"), &play);
    EXPECT_EQ(root.FindPath("menu.buttons.title"), &deepTitle);
    EXPECT_EQ(root.FindPath("title"), &lateTitle);  // a direct child, not the first found
    EXPECT_EQ(root.FindPath<Label>("menu.title"), &menuTitle);
    // In turn: a skipped level, a step below a leaf, an empty path, and empty names at the end,
    // start and middle. Each gives null.
    for (const char* bad : {"menu.play", "menu.buttons.play.x", "", "menu.", ".menu", "menu..b"}) {
        EXPECT_EQ(root.FindPath(bad), nullptr) << bad;
    }
}

TEST_F(WidgetTree, ParentsContainmentAndRemoval) {
    EXPECT_EQ(play.Parent(), &buttons);
    EXPECT_EQ(root.Parent(), nullptr);
    EXPECT_TRUE(menu.Contains(play));
    // A widget counts as containing itself.
    EXPECT_TRUE(play.Contains(play));
    EXPECT_FALSE(play.Contains(menu));
    EXPECT_FALSE(menu.Contains(lateTitle));

    EXPECT_FALSE(root.RemoveChild(play));  // not a direct child
    // play must not be used after this, so the next check looks for its name.
    EXPECT_TRUE(buttons.RemoveChild(play));
    EXPECT_EQ(root.Find("play"), nullptr);
    ASSERT_EQ(buttons.Children().size(), 1u);
    EXPECT_EQ(buttons.Children()[0].get(), &deepTitle);
    // Takes the other two widgets named "title" with it, which leaves the one under root as the
    // first match.
    menu.ClearChildren();
    EXPECT_TRUE(menu.Children().empty());
    EXPECT_EQ(root.Find("title"), &lateTitle);
}

TEST(WidgetIds, AreNotReusedAfterAWidgetIsDestroyed) {
    std::uint64_t first = 0;
    {
        Widget gone;
        first = gone.Id();
    }
    Widget next;
    EXPECT_NE(next.Id(), first);
    EXPECT_NE(next.Id(), 0u);  // 0 means "none" to the canvas
}

}  // namespace
}  // namespace platform
