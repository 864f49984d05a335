/*
 * Checks what ParseRichText makes of marked-up text: the plain characters, one dominant colour and
 * one bold flag. Colour and bold are decided by counting visible characters, and characters
 * outside a colour tag compete as a group of their own. The log is treated as a further result,
 * since a colour that cannot be read must leave one warning and the other tag forms none.
 */
#include "platform/ui/rich_text.h"

#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/log/log.h"

namespace platform {
namespace {

// The log is shared by the whole process, so lines left by an earlier test are dropped before each
// test starts.
class RichTextTest : public testing::Test {
  protected:
    RichTextTest() {
        Log::SetEcho(false);
        Log::TakeRecent();
    }
};

// Known tags match in either case and are dropped even without a partner. Unknown tags, lone
// brackets and a tag cut off before its closing bracket stay in the text as written.
TEST_F(RichTextTest, TagsAreRemovedAndOtherBracketsKept) {
    struct Case {
        const char* text;
        const char* plain;
    };
    const Case cases[] = {
        {"Score 120", "Score 120"},
        {"<color=#FFD700>Best</color> 500", "Best 500"},
        {"<b>x</b><i>y</i><size=40>z</size>", "xyz"},
        {"<COLOR=#ff0000><B>Loud</B></COLOR>", "Loud"},
        {"<color=\"#00ff00\">quoted</color>", "quoted"},
        {"<color=#11223344>translucent</color>", "translucent"},
        {"<color=#ff0000>a<color=#00ff00>b</color>c</color>", "abc"},
        {"<b>never closed", "never closed"},
        {"stray</color></b> closers", "stray closers"},
        {"I <3 merges", "I <3 merges"},
        {"a < b > c", "a < b > c"},
        {"<unknown>tag</unknown>", "<unknown>tag</unknown>"},
        {"<color=#ff0000", "<color=#ff0000"},
        {"<>", "<>"},
        {"<color=#ff0000>日本</color>語", "日本語"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseRichText(c.text).plain, c.plain) << c.text;
    }
    EXPECT_TRUE(Log::TakeRecent().empty());
}

TEST_F(RichTextTest, TheColourCoveringMostCharactersWins) {
    struct Case {
        const char* text;
        // Empty when the characters without a colour win, as in "ab" red against "cde" plain, 2 to
        // 3.
        std::optional<glm::vec4> color;
    };
    const glm::vec4 red{1, 0, 0, 1}, green{0, 1, 0, 1};
    const Case cases[] = {
        {"plain", std::nullopt},
        {"<color=#FF0000>all red</color>", red},
        {"<color=#ff0000>ab</color>cde", std::nullopt},
        {"<color=#ff0000>abc</color>de", red},
        // A tie goes to the colour met first.
        {"<color=#ff0000>ab</color><color=#00ff00>cd</color>", red},
        {"<color=#00ff00>ab</color><color=#ff0000>cd</color>", green},
        // Runs of the same colour add up; the inner run is what colours its characters.
        {"<color=#ff0000>a<color=#00ff00>bc</color>d</color>e<color=#ff0000>f</color>", red},
        // Characters count, not bytes: two Japanese characters lose to three letters.
        {"<color=#ff0000>日本</color>abc", std::nullopt},
        {"<color=#00000080>half</color>", glm::vec4(0, 0, 0, 128.0f / 255)},
    };
    // In the nested case a, d and f make 3 red characters against 2 green and 1 plain, so red wins
    // although no single red run is longest.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const RichText rich = ParseRichText(c.text);
        // Stops here on a mismatch, because the loop below reads the colour.
        ASSERT_EQ(rich.dominantColor.has_value(), c.color.has_value());
        if (c.color) {
            for (int i = 0; i < 4; ++i) EXPECT_NEAR((*rich.dominantColor)[i], (*c.color)[i], 1e-6f);
        }
    }
}

// More than half is needed: 3 of 5 is bold, 2 of 4 is not, and an empty text with 0 of 0 is not.
TEST_F(RichTextTest, BoldWhenMostVisibleCharactersAreBold) {
    EXPECT_TRUE(ParseRichText("<b>abc</b>de").mostlyBold);
    EXPECT_FALSE(ParseRichText("<b>ab</b>cd").mostlyBold);
    EXPECT_FALSE(ParseRichText("plain").mostlyBold);
    EXPECT_TRUE(ParseRichText("<b><b>ab</b>c</b>").mostlyBold);  // nested bold stays bold
    EXPECT_FALSE(ParseRichText("<b></b>").mostlyBold);
}

// The three texts fail in different ways: letters that are not hex digits, a colour name, and five
// digits.
TEST_F(RichTextTest, UnreadableColourIsStrippedWarnedAndUsesTheLabelColour) {
    for (const char* text :
         {"<color=#GG0000>bad</color>", "<color=red>bad</color>", "<color=#12345>bad</color>"}) {
        SCOPED_TRACE(text);
        const RichText rich = ParseRichText(text);
        EXPECT_EQ(rich.plain, "bad");
        EXPECT_FALSE(rich.dominantColor.has_value());
        // Taking the lines also empties the log, so each pass sees just its own warning.
        EXPECT_THAT(Log::TakeRecent(), testing::ElementsAre(testing::HasSubstr("colour")));
    }
}

}  // namespace
}  // namespace platform
