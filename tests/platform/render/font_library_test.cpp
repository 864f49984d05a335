/*
 * Measures and renders text with one shared FontLibrary and checks that sizes, metrics and pixels
 * agree. Measure and Render must give the same dimensions, since a layout made from one is filled
 * by the other. The last test passes measured sizes on to FitLabelToFace, checking both together
 * on labels of different lengths. No test may leave the library changed, because the whole suite
 * uses the same object.
 */
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "platform/render/internal/font_library.h"
#include "platform/render/internal/text_fit.h"

namespace platform {
namespace {

// Opening the CJK collection is slow: share one library.
class FontLibraryTest : public ::testing::Test {
  protected:
    // Runs once before the first test of the suite; the pointer is static because each test gets a
    // fixture object of its own.
    static void SetUpTestSuite() {
        Log::SetEcho(false);
        fonts_ = new FontLibrary;
    }
    static void TearDownTestSuite() {
        delete fonts_;
        // Cleared so that nothing can reach the deleted library through it.
        fonts_ = nullptr;
    }
    static FontLibrary* fonts_;
};

FontLibrary* FontLibraryTest::fonts_ = nullptr;

TEST_F(FontLibraryTest, RenderedImageIsAsBigAsMeasured) {
    glm::vec2 size = fonts_->Measure("2048", 64, FontFace::Latin, true);
    TextImage image;
    ASSERT_TRUE(fonts_->Render("2048", 64, FontFace::Latin, true, 0, image));
    EXPECT_EQ(float(image.width), size.x);
    EXPECT_EQ(float(image.height), size.y);
    EXPECT_EQ(float(image.height), fonts_->Metrics(64, FontFace::Latin, true).lineHeight);
    // Coverage holds one byte for each pixel, with no padding between rows.
    ASSERT_EQ(image.coverage.size(), size_t(image.width) * image.height);
    // Counting only pixels more than half covered leaves out the faint edges of the glyphs.
    size_t ink = std::count_if(image.coverage.begin(), image.coverage.end(),
                               [](uint8_t c) { return c > 128; });
    EXPECT_GT(ink, image.coverage.size() / 10) << "bold digits cover a good part of the image";
    EXPECT_LT(ink, image.coverage.size() / 2);
}

TEST_F(FontLibraryTest, OutlineGrowsTheImageOnEverySide) {
    TextImage plain, outlined;
    ASSERT_TRUE(fonts_->Render("Score", 40, FontFace::Latin, true, 3, outlined));
    ASSERT_TRUE(fonts_->Render("Score", 40, FontFace::Latin, true, 0, plain));
    // An outline of 3 adds 3 pixels on each of two opposite sides, so 6 in each dimension.
    EXPECT_EQ(outlined.width, plain.width + 6);
    EXPECT_EQ(outlined.height, plain.height + 6);
}

TEST_F(FontLibraryTest, MetricsPlaceDigitsInsideTheLine) {
    FontMetrics m = fonts_->Metrics(100, FontFace::Latin, true);
    EXPECT_GT(m.capHeight, 60);  // Noto Sans capitals are about 0.71 em
    EXPECT_LT(m.capHeight, 80);
    // Capitals must fit under the ascent and the ascent within the line, or text placed by these
    // metrics would leave its row.
    EXPECT_GT(m.ascent, m.capHeight);
    EXPECT_GT(m.lineHeight, m.ascent);
}

TEST_F(FontLibraryTest, WidthGrowsWithSizeAndBoldIsWider) {
    float small = fonts_->Measure("Throw!", 20, FontFace::Latin, true).x;
    float large = fonts_->Measure("Throw!", 80, FontFace::Latin, true).x;
    // 80 / 20 = 4; the tolerance leaves room for widths that do not scale exactly at small sizes.
    EXPECT_NEAR(large / small, 4.0f, 0.4f);
    EXPECT_GT(fonts_->Measure("Throw!", 80, FontFace::Latin, true).x,
              fonts_->Measure("Throw!", 80, FontFace::Latin, false).x);
}

TEST_F(FontLibraryTest, JapaneseAndKoreanFacesDrawTheirScripts) {
    for (auto [face, text] :
         {std::pair{FontFace::Japanese, "ハイスコア"}, std::pair{FontFace::Korean, "최고 점수"}}) {
        TextImage image;
        ASSERT_TRUE(fonts_->Render(text, 32, face, true, 0, image)) << text;
        size_t ink = std::count_if(image.coverage.begin(), image.coverage.end(),
                                   [](uint8_t c) { return c > 128; });
        // A face lacking the script could still return an image, so enough solid pixels are
        // required as well.
        EXPECT_GT(ink, 100u) << text;
        // 64 is two ems at size 32, well below what four or more full-width characters take.
        EXPECT_GT(fonts_->Measure(text, 32, face, false).x, 64) << text;
    }
}

TEST_F(FontLibraryTest, EmptyTextHasNoImageButALineHeight) {
    TextImage image;
    // Render reports false for lack of anything to draw, yet Measure below still gives a height,
    // so an empty label can keep its row.
    EXPECT_FALSE(fonts_->Render("", 32, FontFace::Latin, true, 0, image));
    glm::vec2 size = fonts_->Measure("", 32, FontFace::Latin, true);
    EXPECT_EQ(size.x, 0);
    EXPECT_GT(size.y, 32);
}

TEST_F(FontLibraryTest, SizesOutsideTheRangeAreClamped) {
    EXPECT_GT(fonts_->Measure("8", 0, FontFace::Latin, true).x, 0);
    // Anything above 512 measures the same as 512, and the size 0 above still gives a positive
    // width.
    EXPECT_EQ(fonts_->Measure("8", 100000, FontFace::Latin, true),
              fonts_->Measure("8", 512, FontFace::Latin, true));
}

TEST_F(FontLibraryTest, LabelsOfRealNumbersFitACubeFace) {
    // Measured the way box labels are drawn: the text image on a unit face.
    auto fit = [&](const std::string& label) {
        // Only ratios of these sizes reach FitLabelToFace, so the size of 128 affects the result
        // through rounding alone.
        glm::vec2 size = fonts_->Measure(label, 128, FontFace::Latin, true);
        FontMetrics m = fonts_->Metrics(128, FontFace::Latin, true);
        return FitLabelToFace(size.x / size.y, m.capHeight / m.lineHeight, {1, 1});
    };
    glm::vec2 wide = fit("1000S"), two = fit("2");
    // The long label is held by the width limit of 0.8 of the face. A single digit stays narrower
    // than that, so something other than width limits it and it comes out much taller.
    EXPECT_NEAR(wide.x, 0.8f, 1e-4f);
    EXPECT_LT(two.x, 0.8f);
    EXPECT_GT(two.y, 1.8f * wide.y);
    for (const char* label : {"2", "64", "2048", "1000S", "65536"}) {
        glm::vec2 s = fit(label);
        EXPECT_LE(s.x, 0.8f + 1e-4f) << label;
        // The lower bound keeps even the one-digit label from shrinking to a sliver.
        EXPECT_GT(s.x, 0.25f) << label;
    }
}

}  // namespace
}  // namespace platform
