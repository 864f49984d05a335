// Copies of a template widget tree: every kind a template is built from keeps its settings,
// and the copy is a tree of its own.
#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"
#include "platform/ui/widget_copy.h"

namespace platform {
namespace {

// Builds a hidden template row with children of several kinds, copies it and compares settings one
// by one.
TEST(WidgetCopy, ACopyKeepsEveryKindsSettingsAndIsATreeOfItsOwn) {
    Log::SetEcho(false);
    Widget root("root");
    Panel& row = root.AddChild<Panel>("Row");
    Place(row, {0.5f, 1.0f}, {0.5f, 1.0f}, {0, -20}, {800, 66});
    row.cornerRadius = 12;
    row.color = {1, 1, 1, 0.1f};
    Label& name = row.AddChild<Label>("Username_Text");
    name.font = "NotoSans-Bold1";
    name.fontSize = 38;
    name.align = TextAlign::Left;
    name.outlineColor = {0, 0, 0, 0.35f};
    Image& flag = row.AddChild<Image>("Flag");
    flag.sprite = "flags/183.png";
    flag.raycastTarget = false;
    row.AddChild<Widget>("Hidden").SetActive(false);
    row.SetActive(false);  // a template waits hidden

    // The copy goes under the same root beside its template and takes over the hidden state, so a
    // caller has to activate it before it shows.
    Widget& copy = CopyWidget(row, root, "Row(Clone)");
    ASSERT_EQ(root.Children().size(), 2u);
    // CopyWidget returns a plain Widget reference; the cast proves that the copy really is a
    // Panel.
    auto* panel = dynamic_cast<Panel*>(&copy);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->cornerRadius, 12);
    EXPECT_EQ(panel->color, row.color);
    EXPECT_EQ(panel->anchoredPosition, row.anchoredPosition);
    EXPECT_EQ(panel->sizeDelta, row.sizeDelta);
    EXPECT_FALSE(panel->ActiveSelf());
    // Searched under the copy, because a search from root would meet the template's own label
    // first.
    auto* nameCopy = copy.Find<Label>("Username_Text");
    ASSERT_NE(nameCopy, nullptr);
    EXPECT_EQ(nameCopy->font, "NotoSans-Bold1");
    EXPECT_EQ(nameCopy->fontSize, 38);
    EXPECT_EQ(nameCopy->align, TextAlign::Left);
    EXPECT_EQ(nameCopy->outlineColor, name.outlineColor);
    auto* flagCopy = copy.Find<Image>("Flag");
    ASSERT_NE(flagCopy, nullptr);
    EXPECT_EQ(flagCopy->sprite, "flags/183.png");
    EXPECT_FALSE(flagCopy->raycastTarget);
    // Inactive children are copied too, and Find sees them although they are hidden.
    ASSERT_NE(copy.Find("Hidden"), nullptr);
    EXPECT_FALSE(copy.Find("Hidden")->ActiveSelf());

    nameCopy->text = "Ada";  // the template is left as it was
    EXPECT_EQ(name.text, "");
}

// A Button is not copied as a Button: the result is a plain Widget without the click handler, and
// the log names the widget and its kind.
TEST(WidgetCopy, AKindWithHandlersBecomesAPlainWidgetAndIsLogged) {
    Log::SetEcho(false);
    // Drops older lines so that the search below cannot match one of them.
    Log::TakeRecent();
    Widget root("root");
    Button& button = root.AddChild<Button>("Ok");
    button.onClick = [] {};
    Widget& copy = CopyWidget(button, root, "Ok(Clone)");
    EXPECT_STREQ(copy.Kind(), "Widget");
    bool logged = false;
    // One matching line is enough; other lines may be logged as well.
    for (const std::string& line : Log::TakeRecent())
        logged = logged || line.find("Ok is a Button") != std::string::npos;
    EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace platform
