/*
 * Types into a text field through the canvas, which passes characters, backspace and submit to the
 * field that has the focus. A click or a Focus call starts an edit; submitting, pressing elsewhere
 * or hiding the field ends it. The fixture records the texts from both callbacks in order, so the
 * tests can check how often each one fired as well as what it was given.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "canvas_test_support.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"

namespace platform {
namespace {

class InputFieldTest : public CanvasTest {
  protected:
    // The field is bound in the initialiser list because it is a reference; the base class has
    // already built the canvas by then.
    InputFieldTest() : field(canvas.Root().AddChild<InputField>("name")) {
        PlaceAt(field, 100, 1000, 600, 100);
        field.placeholder = "Your name";
        field.onEndEdit = [this](const std::string& text) { ended.push_back(text); };
        field.onValueChanged = [this](const std::string& text) { changes.push_back(text); };
        auto& other = canvas.Root().AddChild<Button>("other");
        PlaceAt(other, 100, 100, 200, 100);
        canvas.Layout(1080, 1920);
    }

    // Gives the first text drawn, or an empty string if there is none.
    std::string DrawnText() {
        const std::vector<UiTextDraw> texts = Texts(Draw());
        return texts.empty() ? "" : texts[0].text;
    }

    // Lives in the canvas tree. Once the widget is removed this reference dangles, so the test
    // that destroys the field looks it up by name afterwards.
    InputField& field;
    std::vector<std::string> ended;
    std::vector<std::string> changes;
};

TEST_F(InputFieldTest, TypingNeedsTheFocusWhichAClickGives) {
    canvas.TypeText("ignored");
    EXPECT_EQ(field.text, "");
    EXPECT_EQ(canvas.FocusedField(), nullptr);
    ASSERT_TRUE(canvas.Click(field));
    EXPECT_TRUE(field.Focused());
    EXPECT_EQ(canvas.FocusedField(), &field);
    // Each call appends and reports the whole text so far, not just the part that was added.
    canvas.TypeText("Ann");
    canvas.TypeText("a");
    EXPECT_EQ(field.text, "Anna");
    EXPECT_EQ(changes, (std::vector<std::string>{"Ann", "Anna"}));
}

TEST_F(InputFieldTest, CharacterLimitCountsCharactersNotBytes) {
    struct Case {
        int limit;
        std::vector<const char*> typed;
        const char* text;
    };
    // Text that runs over the limit is cut, not refused: after "ab" just "cde" of "cdefg" fits in
    // five. The Japanese case keeps two characters, which are six bytes. A limit of zero or less
    // means no limit.
    const Case cases[] = {
        {5, {"ab", "cdefg"}, "abcde"},    {2, {"日本語"}, "日本"},
        {3, {"é", "ü", "ñ", "x"}, "éüñ"}, {0, {"no limit at all"}, "no limit at all"},
        {-4, {"also none"}, "also none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The field keeps the focus from one case to the next, so Focus must also return true for
        // a field that already has it.
        field.text.clear();
        field.characterLimit = c.limit;
        ASSERT_TRUE(canvas.Focus(field));
        for (const char* t : c.typed) canvas.TypeText(t);
        EXPECT_EQ(field.text, c.text);
    }
}

TEST_F(InputFieldTest, TypingAtTheLimitChangesNothing) {
    field.characterLimit = 2;
    // Setting the text from code reports no change, so the list of changes is still empty before
    // the typing starts.
    field.text = "ab";
    canvas.Focus(field);
    canvas.TypeText("c");
    EXPECT_EQ(field.text, "ab");
    EXPECT_TRUE(changes.empty());
}

TEST_F(InputFieldTest, BackspaceRemovesWholeCharacters) {
    canvas.Focus(field);
    // The second character takes three bytes in UTF-8; removing a single byte would leave a broken
    // sequence.
    canvas.TypeText("a日");
    canvas.Backspace();
    EXPECT_EQ(field.text, "a");
    canvas.Backspace();
    canvas.Backspace();  // nothing left: no change reported
    EXPECT_EQ(field.text, "");
    EXPECT_EQ(changes, (std::vector<std::string>{"a日", "a", ""}));
}

TEST_F(InputFieldTest, ControlCharactersAndBrokenUtf8AreLeftOut) {
    canvas.Focus(field);
    // Control characters are dropped without a log line, unlike the broken bytes below.
    canvas.TypeText("a\nb\tc\x7f");
    EXPECT_EQ(field.text, "abc");
    EXPECT_TRUE(Log::TakeRecent().empty());
    // The bracket after the cut pair is a valid character and is kept. Three faults in one call
    // give one warning. A hex escape takes in any hex digits that follow it, so take care when
    // changing the letters in this string.
    canvas.TypeText("d\xff\xc3(e\xe6\x97");  // a stray byte, a cut pair, a cut triple
    EXPECT_EQ(field.text, "abcd(e");
    EXPECT_THAT(Log::TakeRecent(), testing::ElementsAre(testing::HasSubstr("not UTF-8")));
}

TEST_F(InputFieldTest, SubmitEndsTheEditOnce) {
    canvas.Focus(field);
    canvas.TypeText("Kim");
    canvas.Submit();
    // The first Submit took the focus away, so this one has no edit to end.
    canvas.Submit();
    EXPECT_EQ(ended, (std::vector<std::string>{"Kim"}));
    EXPECT_FALSE(field.Focused());
    canvas.TypeText("more");
    EXPECT_EQ(field.text, "Kim");
}

TEST_F(InputFieldTest, PressingElsewhereOrHidingTheFieldEndsTheEdit) {
    canvas.Focus(field);
    Tap({900, 1800});  // empty space
    EXPECT_EQ(ended.size(), 1u);
    EXPECT_FALSE(field.Focused());

    canvas.Focus(field);
    Tap(CentreOf(field));  // pressing the field itself keeps editing
    EXPECT_EQ(ended.size(), 1u);

    // The count has stayed at 1 through the second edit, so hiding the field brings it to 2,
    // without any press or submit.
    field.SetActive(false);
    canvas.Layout(1080, 1920);
    EXPECT_EQ(ended.size(), 2u);
    EXPECT_EQ(canvas.FocusedField(), nullptr);
    EXPECT_FALSE(canvas.Focus(field));  // a hidden field cannot take the focus
}

TEST_F(InputFieldTest, AnEndEditHandlerMayDestroyTheField) {
    // Replaces the fixture's handler. The text is recorded before the removal, because the field,
    // and whatever it holds, is gone afterwards. All this happens during the click on the other
    // button, which must still succeed.
    field.onEndEdit = [this](const std::string& text) {
        ended.push_back(text);
        canvas.Root().RemoveChild(field);
    };
    canvas.Focus(field);
    canvas.TypeText("Bo");
    EXPECT_TRUE(canvas.Click(*canvas.Find("other")));
    EXPECT_EQ(ended, (std::vector<std::string>{"Bo"}));
    EXPECT_EQ(canvas.Find("name"), nullptr);
    canvas.TypeText("x");  // no field to type into
}

TEST_F(InputFieldTest, DrawsPlaceholderTextOrCaret) {
    EXPECT_EQ(DrawnText(), "Your name");
    // The focus alone replaces the placeholder with the caret, before anything is typed.
    canvas.Focus(field);
    EXPECT_EQ(DrawnText(), "|");
    canvas.TypeText("Li");
    EXPECT_EQ(DrawnText(), "Li|");
    canvas.Submit();
    EXPECT_EQ(DrawnText(), "Li");
}

TEST_F(InputFieldTest, TextIsInsetByThePadding) {
    field.padding = 30;
    const std::vector<UiTextDraw> texts = Texts(Draw(540, 960));
    ASSERT_EQ(texts.size(), 1u);
    // Padding takes 30 from the left and right but nothing from the height. The field's top is at
    // 1100 reference pixels, or 550 on this screen, hence 960 - 550 = 410 in the window.
    ExpectRectNear(texts[0].rect, {(100 + 30) * 0.5f, 960 - 550, (600 - 60) * 0.5f, 50});
    EXPECT_FLOAT_EQ(texts[0].pixelSize, field.fontSize * 0.5f);
}

}  // namespace
}  // namespace platform
