// How UI text is broken into lines and fitted into its box, as the renderer draws it and as
// tests measure it.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "platform/render/internal/text_layout.h"
#include "platform/render/text_measure.h"

namespace platform {
namespace {

using Lines = std::vector<std::string>;

// Every character one unit wide (a UTF-8 lead byte starts a character).
float Units(const std::string& s) {
    float n = 0;
    for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1.0f : 0.0f;
    return n;
}

TEST(WrapText, BreaksAtSpacesAndDropsThem) {
    EXPECT_EQ(WrapText("keep the red line clear", 10, Units),
              (Lines{"keep the", "red line", "clear"}));
    EXPECT_EQ(WrapText("a  b", 10, Units), (Lines{"a b"}));
    // a word longer than the line stands alone
    EXPECT_EQ(WrapText("ok extraordinarily", 5, Units), (Lines{"ok", "extraordinarily"}));
    EXPECT_EQ(WrapText("", 5, Units), Lines{});
}

TEST(WrapText, JapaneseBreaksBetweenPhrasesNeverLeavingAKanaAlone) {
    constexpr FontFace ja = FontFace::Japanese;
    // the rescue decline and the milestone message: no "す" or "う！" on a line of its own
    EXPECT_EQ(WrapText("いいえ、けっこうです", 9, Units, ja), (Lines{"いいえ、", "けっこうです"}));
    EXPECT_EQ(WrapText("もっと大きな数を目指して合体しよう！", 16, Units, ja),
              (Lines{"もっと大きな数を目指して合体", "しよう！"}));
    // the comma and the full stop stay with what they close, a katakana word is not cut
    EXPECT_EQ(WrapText("動画を見てキューブを消し、続けよう。", 6, Units, ja),
              (Lines{"動画を見て", "キューブを", "消し、", "続けよう。"}));
    EXPECT_EQ(WrapText("リトライ", 3, Units, ja), (Lines{"リトライ"}));
    // Latin and digits inside Japanese are not cut
    EXPECT_EQ(WrapText("すべての1024が2048に", 5, Units, ja),
              (Lines{"すべての", "1024が", "2048に"}));
    // an opening bracket goes down with what it opens
    EXPECT_EQ(WrapText("あいう「えお」", 4, Units, ja), (Lines{"あいう", "「えお」"}));
}

TEST(WrapText, KoreanBreaksOnlyAtSpaces) {
    EXPECT_EQ(WrapText("동영상을 보고 계속하세요", 7, Units, FontFace::Korean),
              (Lines{"동영상을 보고", "계속하세요"}));
    EXPECT_EQ(WrapText("이제 2는 모두 4입니다.", 6, Units, FontFace::Korean),
              (Lines{"이제 2는", "모두", "4입니다."}));
}

TEST(WrapText, LatinBreaksAfterHyphensAndKeepsClosingMarksOn) {
    EXPECT_EQ(WrapText("a well-known cube (2048)!", 8, Units),
              (Lines{"a well-", "known", "cube", "(2048)!"}));
}

class TextMeasureTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        Log::SetEcho(false);
        measure_ = new TextMeasure;
    }
    static void TearDownTestSuite() {
        delete measure_;
        measure_ = nullptr;
    }
    static UiTextDraw Text(const std::string& s, float w, float h, float size, bool wrap = false,
                           FontFace face = FontFace::Latin) {
        UiTextDraw t;
        t.text = s;
        t.rect = {0, 0, w, h};
        t.pixelSize = size;
        t.wrap = wrap;
        t.face = face;
        return t;
    }
    static TextMeasure* measure_;
};

TextMeasure* TextMeasureTest::measure_ = nullptr;

TEST_F(TextMeasureTest, ShortTextKeepsItsSizeAndLongTextShrinksUntilItCannot) {
    const TextFit fits = measure_->Fit(Text("Close", 360, 120, 34));
    EXPECT_TRUE(fits.fits);
    EXPECT_EQ(fits.pixelSize, 34);
    EXPECT_EQ(fits.lines, Lines{"Close"});
    EXPECT_LE(fits.size.x, 360.0f);

    const TextFit shrunk = measure_->Fit(Text("Keep playing for a while", 360, 120, 34));
    EXPECT_TRUE(shrunk.fits);
    EXPECT_LT(shrunk.pixelSize, 34);
    EXPECT_GE(shrunk.pixelSize, 12);  // not below 35 %
    EXPECT_LE(shrunk.size.x, 360.0f);

    const TextFit tooLong = measure_->Fit(
        Text("A sentence far too long for a small button in any language at all", 200, 60, 34));
    EXPECT_FALSE(tooLong.fits);
    EXPECT_GT(tooLong.size.x, 200.0f);
    EXPECT_EQ(tooLong.pixelSize, 12);
}

TEST_F(TextMeasureTest, WrappingTextFillsLinesBeforeItShrinks) {
    const TextFit two =
        measure_->Fit(Text("Watch a video to clear some cubes and play on.", 800, 130, 44, true));
    EXPECT_TRUE(two.fits);
    EXPECT_EQ(two.pixelSize, 44);
    EXPECT_EQ(two.lines.size(), 2u);
    EXPECT_LE(two.size.x, 800.0f);
    EXPECT_LE(two.size.y, 130.0f);

    const TextFit japanese = measure_->Fit(Text("動画を見てキューブをいくつか消し、続けよう。", 500,
                                                140, 44, true, FontFace::Japanese));
    EXPECT_TRUE(japanese.fits);
    EXPECT_GE(japanese.lines.size(), 2u);

    const TextFit tooTall = measure_->Fit(
        Text("one two three four five six seven eight nine ten eleven twelve thirteen fourteen",
             100, 20, 44, true));
    EXPECT_FALSE(tooTall.fits);
}

TEST_F(TextMeasureTest, BrokenBoxesNeverFit) {
    UiTextDraw t = Text("Close", 100, 40, 30);
    t.rect.w = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(measure_->Fit(t).fits);
    EXPECT_TRUE(measure_->Fit(Text("", 0, 0, 30)).fits);  // nothing to show
}

TEST_F(TextMeasureTest, TheUiScaleGrowsTheTextAndItsBoxAlike) {
    const TextFit one = measure_->Fit(Text("Settings", 400, 90, 64));
    const TextFit two = measure_->Fit(Text("Settings", 400, 90, 64), 2.0f);
    EXPECT_EQ(two.requestedPixelSize, 128);
    EXPECT_EQ(two.pixelSize, 128);
    EXPECT_NEAR(two.size.x, 2 * one.size.x, 4.0f);
}

}  // namespace
}  // namespace platform
