#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/render/internal/text_fit.h"

namespace platform {
namespace {

// Width grows with size, but in uneven steps as hinting snaps glyphs to pixels, so a guess
// from proportion alone lands off by a size or two.
float SteppedWidth(int size) {
    return size * 7.3f + 9.0f * float(size / 4);
}
// Hinting can even make a size a little wider than the one above it.
float BumpyWidth(int size) {
    return size * 7.3f + ((size % 4 == 0) ? 9.0f : 0.0f);
}

struct FitCase {
    std::string name;
    int requested;
    float maxWidth;
    int minSize;
    int expected;
};

class FitPixelSizeTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitPixelSizeTest, PicksTheSize) {
    const FitCase& c = GetParam();
    auto linear = [](int size) { return size * 10.0f; };
    EXPECT_EQ(FitPixelSize(linear, c.requested, c.maxWidth, c.minSize), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FitPixelSizeTest,
                         ::testing::Values(FitCase{"FitsAsAsked", 32, 400, 6, 32},
                                           FitCase{"ExactlyAsWideAsRoom", 32, 320, 6, 32},
                                           FitCase{"ShrinksInProportion", 40, 250, 6, 25},
                                           FitCase{"RoundsDownNotUp", 40, 259, 6, 25},
                                           FitCase{"StopsAtTheSmallestSize", 40, 30, 8, 8},
                                           FitCase{"NoRoomMeansSmallest", 40, 0, 8, 8},
                                           FitCase{"NegativeRoomMeansSmallest", 40, -10, 8, 8},
                                           FitCase{"NotANumberMeansSmallest", 40, std::nanf(""), 8,
                                                   8},
                                           FitCase{"RequestBelowMinimumIsMinimum", 4, 1000, 6, 6}),
                         [](const auto& info) { return info.param.name; });

TEST(FitPixelSizeUneven, IsTheLargestSizeThatFits) {
    const int requested = 64, minSize = 6;
    for (float maxWidth = 1; maxWidth <= 700; maxWidth += 1) {
        int expected = minSize;
        for (int s = requested; s >= minSize; --s) {
            if (SteppedWidth(s) <= maxWidth) {
                expected = s;
                break;
            }
        }
        ASSERT_EQ(FitPixelSize(SteppedWidth, requested, maxWidth, minSize), expected)
            << "room " << maxWidth;
    }
}

TEST(FitPixelSizeUneven, WithBumpsFitsAndTheNextSizeUpDoesNot) {
    const int requested = 64, minSize = 6;
    for (float maxWidth = 1; maxWidth <= 700; maxWidth += 1) {
        int size = FitPixelSize(BumpyWidth, requested, maxWidth, minSize);
        if (size > minSize) {
            ASSERT_LE(BumpyWidth(size), maxWidth) << "room " << maxWidth;
        }
        if (size < requested) {
            ASSERT_GT(BumpyWidth(size + 1), maxWidth) << "room " << maxWidth;
        }
    }
}

TEST(FitLabelToFace, WideLabelsTakeEightyPercentOfTheFace) {
    // "1000S" is about three times as wide as its image is tall.
    glm::vec2 size = FitLabelToFace(3.0f, 0.52f, {1, 1});
    EXPECT_FLOAT_EQ(size.x, 0.8f);
    EXPECT_FLOAT_EQ(size.y, 0.8f / 3.0f);
    // On a face twice as wide the width limit moves with it.
    EXPECT_FLOAT_EQ(FitLabelToFace(3.0f, 0.52f, {2, 1}).x, 1.6f);
}

TEST(FitLabelToFace, ShortLabelsGrowUntilTheirDigitsFillMostOfTheFace) {
    // "2" is narrow: its height, not its width, sets the size.
    const float capShare = 0.52f;
    glm::vec2 two = FitLabelToFace(0.42f, capShare, {1, 1});
    EXPECT_NEAR(two.y * capShare, 0.55f, 1e-5f) << "digit height as a share of the face";
    EXPECT_LT(two.x, 0.8f);
    glm::vec2 wide = FitLabelToFace(3.0f, capShare, {1, 1});
    EXPECT_GT(two.y, 2 * wide.y) << "a single digit is printed much larger than five characters";
    // A tall thin face limits short labels by its height.
    EXPECT_NEAR(FitLabelToFace(0.42f, capShare, {1, 0.5f}).y * capShare, 0.275f, 1e-5f);
}

TEST(FitLabelToFace, BadInputGivesNoLabel) {
    const float nan = std::nanf("");
    for (glm::vec3 bad :
         {glm::vec3(0, 0.5f, 1), glm::vec3(-1, 0.5f, 1), glm::vec3(2, 0, 1),
          glm::vec3(nan, 0.5f, 1), glm::vec3(2, 0.5f, 0), glm::vec3(2, 0.5f, nan)}) {
        EXPECT_EQ(FitLabelToFace(bad.x, bad.y, {bad.z, 1}), glm::vec2(0))
            << bad.x << " " << bad.y << " " << bad.z;
    }
}

}  // namespace
}  // namespace platform
