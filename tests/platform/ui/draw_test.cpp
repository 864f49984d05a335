/*
 * Builds small widget trees on the fixture's canvas and checks the flat list of draws that
 * AppendDraws makes from them: order, rectangles, opacity, colours and text. Draw returns a new
 * list on every call, so a test can change a widget, draw again and compare. Quads and Texts pick
 * one kind of draw out of the list and keep its order. Tests that send presses first call Layout
 * or Draw after placing their widgets, as the fixture's own Layout ran while the canvas was still
 * empty.
 */
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "canvas_test_support.h"
#include "platform/ui/button.h"
#include "platform/ui/font_registry.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"

namespace platform {
namespace {

// Each panel's red channel names it, so the order of the quads can be read back.
Panel& Tagged(Widget& parent, const char* name, float tag) {
    auto& panel = parent.AddChild<Panel>(name);
    // The panels may share one place and size, since the tests that use them look at order and
    // opacity, not at position.
    PlaceAt(panel, 0, 0, 10, 10);
    panel.color = {tag, 0, 0, 1};
    return panel;
}

std::vector<float> Tags(const std::vector<UiDraw>& draws) {
    std::vector<float> tags;
    // Opacity changes the alpha channel and leaves red as it was, so the tags can be compared
    // exactly.
    for (const UiQuadDraw& q : Quads(draws)) tags.push_back(q.color.r);
    return tags;
}

TEST_F(CanvasTest, WindowRectanglesHaveATopLeftOrigin) {
    auto& panel = canvas.Root().AddChild<Panel>("panel");
    PlaceAt(panel, 10, 20, 100, 50);
    panel.cornerRadius = 12;
    const std::vector<UiQuadDraw> quads = Quads(Draw(540, 960));
    ASSERT_EQ(quads.size(), 1u);
    // A 540x960 window is half the reference size, so the panel becomes 50x25 at x = 5, with its
    // bottom 10 above the window's lower edge. Measured from the top, its upper edge is at 960 -
    // 10 - 25 = 925.
    ExpectRectNear(quads[0].rect, {5, 960 - 10 - 25, 50, 25});
    EXPECT_FLOAT_EQ(quads[0].cornerRadius, 6);  // radii scale with the canvas too
    // The screen rectangle the game reads keeps the bottom-left origin.
    ExpectRectNear(canvas.ScreenRect(panel), {5, 10, 50, 25});
}

TEST_F(CanvasTest, DrawsParentsBeforeChildrenAndChildrenInOrder) {
    auto& a = Tagged(canvas.Root(), "a", 0.1f);
    Tagged(a, "a1", 0.2f);
    Tagged(*a.Find("a1"), "a1x", 0.3f);
    Tagged(a, "a2", 0.4f);
    Tagged(canvas.Root(), "b", 0.5f);
    // A widget's whole subtree comes before its next sibling: a1x (0.3) is drawn before a2 (0.4).
    EXPECT_EQ(Tags(Draw()), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f}));

    a.Find("a1")->SetActive(false);  // hides its child too
    EXPECT_EQ(Tags(Draw()), (std::vector<float>{0.1f, 0.4f, 0.5f}));
}

TEST_F(CanvasTest, AppendsToWhatIsAlreadyInTheList) {
    Tagged(canvas.Root(), "a", 0.1f);
    // One entry is there beforehand, so a size of 2 shows that the list was added to and not
    // cleared.
    std::vector<UiDraw> out(1);
    canvas.AppendDraws(out, 1080, 1920);
    EXPECT_EQ(out.size(), 2u);
}

TEST_F(CanvasTest, GroupAlphaMultipliesDownTheTree) {
    auto& screen = canvas.Root().AddChild<Widget>("screen");
    screen.alpha = 0.5f;
    auto& panel = Tagged(screen, "panel", 0.1f);
    panel.color.a = 0.8f;
    auto& inner = Tagged(panel, "inner", 0.2f);
    inner.alpha = 0.5f;
    auto& label = inner.AddChild<Label>("label");
    label.text = "Hi";
    label.outlineColor = {0, 0, 0, 1};
    const std::vector<UiDraw> draws = Draw();
    const std::vector<UiQuadDraw> quads = Quads(draws);
    ASSERT_EQ(quads.size(), 2u);
    // The group's 0.5 times the panel's own colour alpha of 0.8.
    EXPECT_FLOAT_EQ(quads[0].color.a, 0.4f);
    // The two group alphas, 0.5 * 0.5. The parent panel's colour alpha is not inherited; with it
    // the result would be 0.2.
    EXPECT_FLOAT_EQ(quads[1].color.a, 0.25f);
    const std::vector<UiTextDraw> texts = Texts(draws);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_FLOAT_EQ(texts[0].color.a, 0.25f);
    EXPECT_FLOAT_EQ(texts[0].outlineColor.a, 0.25f);
    EXPECT_FLOAT_EQ(label.EffectiveAlpha(), 0.25f);

    screen.alpha = 0;  // faded out: nothing is sent to the renderer
    EXPECT_TRUE(Draw().empty());
}

TEST_F(CanvasTest, ImageFillIsPassedOnOnlyWithAFillMethod) {
    struct Case {
        Image::FillMethod method;
        float amount;
        float fill;
        bool radial;
    };
    // Without a method the amount is ignored and the fill is 1. With one, the amount is held
    // between 0 and 1, so 1.5 gives 1 and -2 gives 0.
    const Case cases[] = {
        {Image::FillMethod::None, 0.3f, 1, false},
        {Image::FillMethod::Horizontal, 0.3f, 0.3f, false},
        {Image::FillMethod::Radial360, 0.75f, 0.75f, true},
        {Image::FillMethod::Horizontal, 1.5f, 1, false},
        {Image::FillMethod::Radial360, -2, 0, true},
    };
    auto& image = canvas.Root().AddChild<Image>("image");
    image.sprite = "sprites/ring.png";
    image.color = {0.2f, 0.4f, 0.6f, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "amount " << c.amount);
        image.fillMethod = c.method;
        image.fillAmount = c.amount;
        const std::vector<UiQuadDraw> quads = Quads(Draw());
        // An image with a fill of 0 still sends its quad; the fill travels with the draw and does
        // not decide whether there is one.
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_FLOAT_EQ(quads[0].fill, c.fill);
        EXPECT_EQ(quads[0].radialFill, c.radial);
        EXPECT_EQ(quads[0].sprite, "sprites/ring.png");
        EXPECT_EQ(quads[0].color, image.color);
    }
}

TEST_F(CanvasTest, TextSizeFollowsCanvasScaleAndEveryLocalScale) {
    auto& group = canvas.Root().AddChild<Widget>("group");
    group.localScale = {1.5f, 1.5f};
    auto& label = group.AddChild<Label>("label");
    PlaceAt(label, 0, 0, 200, 60);
    label.richText = true;
    label.text = "<b>Best</b> 12";
    label.fontSize = 40;
    // The label's own weight is plain, so a bold draw can come only from the markup.
    label.bold = false;
    label.align = TextAlign::Right;
    label.face = FontFace::Korean;
    label.localScale = {2, 2};
    const std::vector<UiTextDraw> texts = Texts(Draw(540, 960));
    ASSERT_EQ(texts.size(), 1u);
    // The canvas scale is 0.5 for the half-size window; with the group's 1.5 and the label's 2, a
    // size of 40 becomes 60.
    EXPECT_FLOAT_EQ(texts[0].pixelSize, 40 * 0.5f * 1.5f * 2);
    EXPECT_EQ(texts[0].text, "Best 12");
    EXPECT_TRUE(texts[0].bold);  // four of the seven visible characters are bold
    EXPECT_EQ(texts[0].align, TextAlign::Right);
    EXPECT_EQ(texts[0].face, FontFace::Korean);
}

TEST_F(CanvasTest, ANamedFontAssetGivesTheFaceAndWeightAndAnUnknownOneIsWarned) {
    // The asset disagrees with the label's own face and weight on purpose, so the draw shows which
    // of them wins.
    FontRegistry::Register("TestCJKkr-Regular0", {FontFace::Korean, false});
    auto& label = canvas.Root().AddChild<Label>("label");
    label.text = "점수";
    label.face = FontFace::Latin;
    label.bold = true;
    label.font = "TestCJKkr-Regular0";
    std::vector<UiTextDraw> texts = Texts(Draw());
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].face, FontFace::Korean);
    EXPECT_FALSE(texts[0].bold);
    // the label hands the renderer what it draws, for measuring
    EXPECT_EQ(label.TextDraw().face, FontFace::Korean);
    EXPECT_EQ(label.TextDraw().text, "점수");

    // Empties the log, so that a warning found below must come from the draw with the unknown
    // font.
    Log::TakeRecent();
    label.font = "NoSuchFont1";
    label.text = "Score";
    texts = Texts(Draw());
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].face, FontFace::Latin);  // its own face and weight
    EXPECT_TRUE(texts[0].bold);
    bool warned = false;
    for (const std::string& line : Log::TakeRecent())
        warned = warned || line.find("font (no such font asset)") != std::string::npos;
    EXPECT_TRUE(warned);
    // The registry is shared by the whole program, so the test's entry is taken out before other
    // tests run.
    FontRegistry::Clear();
}

TEST_F(CanvasTest, RichTextColourRunThatDominatesColoursTheLine) {
    auto& label = canvas.Root().AddChild<Label>("label");
    label.richText = true;
    label.color = {1, 1, 1, 0.5f};
    label.text = "<color=#FF0000>GAME OVER</color>!";
    std::vector<UiTextDraw> texts = Texts(Draw());
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "GAME OVER!");
    // The tag gives red, green and blue, and alpha comes from the label. Nine of the ten visible
    // characters are in the red run, so the whole line takes its colour.
    EXPECT_EQ(texts[0].color, glm::vec4(1, 0, 0, 0.5f));  // the label's opacity still applies

    // Here three of the nine visible characters are red, too few to colour the line.
    label.text = "Best: <color=#FF0000>500</color>";  // mostly plain: the label's colour
    texts = Texts(Draw());
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Best: 500");
    EXPECT_EQ(texts[0].color, label.color);
    EXPECT_EQ(label.PlainText(), "Best: 500");
}

// A player's name is anyone's text: a label reads markup only when asked to.
TEST_F(CanvasTest, LabelsShowMarkupAsWrittenUnlessRichTextIsOn) {
    auto& label = canvas.Root().AddChild<Label>("label");
    for (const char* text : {"<color=red>x</color>", "<b>bold</b>", "<color=#FF0000>x</color>"}) {
        SCOPED_TRACE(text);
        label.text = text;
        std::vector<UiTextDraw> texts = Texts(Draw());
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, text);
        EXPECT_EQ(texts[0].color, label.color);
        EXPECT_EQ(texts[0].bold, label.bold);
    }
    // The loop leaves its last string in the label, so this reads the #FF0000 text.
    label.richText = true;  // the same text read as markup once it is switched on
    EXPECT_EQ(label.PlainText(), "x");
}

TEST_F(CanvasTest, PressedAndDisabledButtonsTintOnlyTheirBackground) {
    auto& button = canvas.Root().AddChild<Button>("button");
    PlaceAt(button, 100, 100, 200, 100);
    button.color = {1, 0.5f, 0.2f, 1};
    auto& caption = button.AddChild<Label>("caption");
    caption.text = "Play";
    // Gives the new button its screen rectangle, x 100 to 300 and y 100 to 200, so that the press
    // at (150, 150) lands on it.
    canvas.Layout(1080, 1920);

    canvas.PointerDown({150, 150});
    std::vector<UiDraw> draws = Draw();
    ASSERT_EQ(Quads(draws).size(), 1u);
    // The tint is multiplied into the colour channel by channel, while the caption, a child of the
    // button, stays white.
    EXPECT_EQ(Quads(draws)[0].color, button.color * button.pressedTint);
    EXPECT_EQ(Texts(draws)[0].color, glm::vec4(1));
    canvas.PointerUp({150, 150});
    // The release brings the plain colour back, so the tint seen next can come only from the
    // disabled state.
    EXPECT_EQ(Quads(Draw())[0].color, button.color);

    button.interactable = false;
    EXPECT_EQ(Quads(Draw())[0].color, button.color * button.disabledTint);
}

TEST_F(CanvasTest, HiddenRootDrawsNothing) {
    Tagged(canvas.Root(), "a", 0.1f);
    canvas.Root().SetActive(false);
    EXPECT_TRUE(Draw().empty());
}

// The press animation shrinks a button with its caption around its centre; presses still land
// on the whole rectangle, so a release near the edge of a shrunk button still clicks.
TEST_F(CanvasTest, APressScaleShrinksTheDrawingOnly) {
    auto& button = canvas.Root().AddChild<Button>("button");
    PlaceAt(button, 100, 100, 200, 100);
    button.cornerRadius = 20;
    auto& caption = button.AddChild<Label>("caption");
    PlaceAt(caption, 0, 0, 200, 100);
    caption.text = "Go";
    caption.fontSize = 40;
    int clicks = 0;
    button.onClick = [&clicks] { ++clicks; };
    int presses = 0;
    canvas.onPress = [&](Selectable& pressed) {
        EXPECT_EQ(&pressed, &button);
        ++presses;
    };

    // Half size about the centre (200, 150) leaves 100x50, from x = 150 to 250 and y = 125 to 175.
    // The upper edge is then 1920 - 175 from the window's top, and the corner radius and text size
    // are halved as well.
    button.pressScale = 0.5f;
    const std::vector<UiDraw> draws = Draw();
    const std::vector<UiQuadDraw> quads = Quads(draws);
    const std::vector<UiTextDraw> texts = Texts(draws);
    ASSERT_EQ(quads.size(), 1u);
    ASSERT_EQ(texts.size(), 1u);
    // centre (200, 150) on screen, (200, 1770) in the window
    ExpectRectNear(quads[0].rect, {150, 1920 - 175, 100, 50});
    EXPECT_FLOAT_EQ(quads[0].cornerRadius, 10);
    ExpectRectNear(texts[0].rect, {150, 1920 - 175, 100, 50});
    EXPECT_FLOAT_EQ(texts[0].pixelSize, 20);
    // The rectangle that layout gives stays at full size, which is why the tap below still counts.
    ExpectRectNear(canvas.ScreenRect(button), {100, 100, 200, 100});

    Tap({105, 105});  // outside the drawing, inside the button
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(presses, 1);

    // A damaged scale draws the widget as laid out.
    button.pressScale = std::nanf("");
    // NaN must not reach the rectangle: the button is back at 200x100, with its upper edge 200
    // above the bottom of the screen.
    ExpectRectNear(Quads(Draw())[0].rect, {100, 1920 - 200, 200, 100});
}

}  // namespace
}  // namespace platform
