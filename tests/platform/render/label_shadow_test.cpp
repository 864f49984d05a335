/*
 * Checks InkWithDropShadow, which turns a one-channel text image into two bytes per pixel: the
 * ink, then the same ink shifted as a shadow. The tests move a single dot by whole and partial
 * pixels, and the helpers pick the two channels apart.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/render/internal/label_shadow.h"

namespace platform {
namespace {

// A 6x5 image with one full pixel of ink at (2, 1).
TextImage OneDot() {
    TextImage image;
    image.width = 6;
    image.height = 5;
    image.coverage.assign(30, 0);
    image.coverage[1 * 6 + 2] = 255;
    return image;
}

// The row length of 6 is fixed here and in Shadow, so both fit only images as wide as OneDot's.
// Shadow at (3, 3) reads byte (3 * 6 + 3) * 2 + 1 = 43.
uint8_t Ink(const std::vector<uint8_t>& baked, int x, int y) {
    return baked[size_t(y * 6 + x) * 2];
}
uint8_t Shadow(const std::vector<uint8_t>& baked, int x, int y) {
    return baked[size_t(y * 6 + x) * 2 + 1];
}

TEST(LabelShadow, KeepsTheInkAndMovesTheShadowRightAndDown) {
    const std::vector<uint8_t> baked = InkWithDropShadow(OneDot(), {1.0f, 2.0f});
    ASSERT_EQ(baked.size(), 60u);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(Ink(baked, x, y), (x == 2 && y == 1) ? 255 : 0) << x << "," << y;
            EXPECT_EQ(Shadow(baked, x, y), (x == 3 && y == 3) ? 255 : 0) << x << "," << y;
        }
}

TEST(LabelShadow, SplitsBetweenPixelsAsALinearFilter) {
    const std::vector<uint8_t> baked = InkWithDropShadow(OneDot(), {0.5f, 0.25f});
    // The dot's shadow spreads over its pixel and those right and below, in the filter's shares.
    EXPECT_EQ(Shadow(baked, 2, 1), 96);  // 255 * 0.5 * 0.75
    // The shares are rounded, so the four add up to 256 rather than 255.
    EXPECT_EQ(Shadow(baked, 3, 1), 96);
    EXPECT_EQ(Shadow(baked, 2, 2), 32);  // 255 * 0.5 * 0.25
    EXPECT_EQ(Shadow(baked, 3, 2), 32);
    EXPECT_EQ(Shadow(baked, 1, 1), 0);
    EXPECT_EQ(Shadow(baked, 2, 0), 0);
}

TEST(LabelShadow, InkMovedOffTheImageLeavesNoShadow) {
    TextImage edge = OneDot();
    edge.coverage.assign(30, 0);
    edge.coverage[4 * 6 + 5] = 255;  // the bottom right corner
    const std::vector<uint8_t> baked = InkWithDropShadow(edge, {1.0f, 1.0f});
    // Odd bytes are the shadow channel. The dot would land at (6, 5), and it must not wrap round
    // into another row.
    for (size_t i = 1; i < baked.size(); i += 2) EXPECT_EQ(baked[i], 0) << i / 2;
    EXPECT_EQ(baked[(4 * 6 + 5) * 2], 255);
}

TEST(LabelShadow, AnEmptyOrShortImageGivesNothing) {
    EXPECT_TRUE(InkWithDropShadow(TextImage{}, {1.0f, 1.0f}).empty());
    TextImage shortImage = OneDot();
    // One byte fewer than the 6 * 5 pixels need.
    shortImage.coverage.resize(29);
    EXPECT_TRUE(InkWithDropShadow(shortImage, {1.0f, 1.0f}).empty());
}

}  // namespace
}  // namespace platform
