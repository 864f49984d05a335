// Arabic made ready for a left-to-right renderer: joined forms, ligatures, display order.

#include <gtest/gtest.h>

#include "platform/localization/arabic_shaping.h"
#include "platform/log/log.h"

namespace platform {
namespace {

TEST(ArabicShaping, LettersTakeTheirJoinedFormsInDisplayOrder) {
    // "سلام" (peace), seen from the left: meem, lam-alef as one ligature in its final form,
    // initial seen. Alef never joins the letter after it, so the meem stands isolated.
    EXPECT_EQ(ShapeArabic("سلام"), "\uFEE1\uFEFC\uFEB3");
    // a lone letter keeps its isolated form
    EXPECT_EQ(ShapeArabic("ب"), "\uFE8F");
}

TEST(ArabicShaping, NumbersAndLatinWordsKeepReadingForwards) {
    // "باب 12": the number stays 12 and goes to the left of the word in a right-to-left line
    // (isolated beh, final alef, initial beh)
    EXPECT_EQ(ShapeArabic("باب 12"), "12 \uFE8F\uFE8E\uFE91");
    EXPECT_EQ(ShapeArabic("Best: 1.234"), "Best: 1.234");
    EXPECT_EQ(ShapeArabic(""), "");
}

TEST(ArabicShaping, DiacriticsAndEasternDigitsFollowTheOptions) {
    const std::string withVowels = "بَ";  // beh with a fatha
    EXPECT_EQ(ShapeArabic(withVowels), "\uFE8F");
    EXPECT_NE(ShapeArabic(withVowels, {.diacritics = true}).find("\u064E"), std::string::npos);
    EXPECT_EQ(ShapeArabic("ب 7", {.easternArabicDigits = true}), "\u0667 \uFE8F");
    EXPECT_EQ(ShapeArabic("ب 7"), "7 \uFE8F");
}

TEST(ArabicShaping, TextThatIsNotUtf8ComesBackAsItWas) {
    Log::SetEcho(false);
    const std::string broken = "\xD8\xB3\xFF";
    EXPECT_EQ(ShapeArabic(broken), broken);
}

}  // namespace
}  // namespace platform
