/*
 * Checks the factor that turns reference pixels into screen pixels, first over a table of good
 * inputs, then with broken settings and with a screen of no size. The damaged-input tests read the
 * shared log, so each empties it before building its scaler, and what is left at the end is what
 * that scaler reported.
 */
#include "platform/ui/canvas_scaler.h"

#include <cmath>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/log/log.h"

namespace platform {
namespace {

struct ScaleCase {
    int width, height;
    float match;
    float expected;
};

TEST(CanvasScaler, BlendsWidthAndHeightRatiosInLogSpace) {
    // The reference resolution is left at its default, which the numbers take to be 1080x1920. For
    // 900x1200 the ratios are 0.8333 and 0.625, and match 0.5 gives about 0.7217.
    const ScaleCase cases[] = {
        {1080, 1920, 0, 1.0f},
        {1080, 1920, 1, 1.0f},
        {540, 960, 0, 0.5f},
        {540, 960, 1, 0.5f},
        {900, 1200, 0, 900.0f / 1080},
        {900, 1200, 1, 1200.0f / 1920},
        // Halfway in log space is the geometric mean, not the average.
        {900, 1200, 0.5f, std::sqrt(900.0f / 1080 * 1200.0f / 1920)},
        // Twice as wide, half as high: the two ratios cancel out at 0.5.
        {2160, 960, 0.5f, 1.0f},
        // Out-of-range match values are clamped.
        {900, 1200, -3, 900.0f / 1080},
        {900, 1200, 7, 1200.0f / 1920},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " match " << c.match);
        CanvasScaler scaler;
        scaler.matchWidthOrHeight = c.match;
        EXPECT_NEAR(scaler.ScaleFactor(c.width, c.height), c.expected, 1e-5f);
    }
}

TEST(CanvasScaler, DamagedSettingsFallBackAndWarnOnce) {
    Log::SetEcho(false);
    Log::TakeRecent();
    CanvasScaler scaler;
    // 540x960 halves both default axes, so 0.5 comes out whichever match value replaces the NaN.
    scaler.referenceResolution = {0, -5};
    scaler.matchWidthOrHeight = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NEAR(scaler.ScaleFactor(540, 960), 0.5f, 1e-5f);
    EXPECT_NEAR(scaler.ScaleFactor(540, 960), 0.5f, 1e-5f);
    EXPECT_THAT(Log::TakeRecent(), testing::ElementsAre(testing::HasSubstr("reference resolution"),
                                                        testing::HasSubstr("matchWidthOrHeight")));
}

TEST(CanvasScaler, ScreenOfNoSizeGivesAFinitePositiveScale) {
    Log::SetEcho(false);
    Log::TakeRecent();
    CanvasScaler scaler;
    for (int i = 0; i < 3; ++i) {
        // Three calls must leave one log line, which quotes the size as it was passed.
        const float scale = scaler.ScaleFactor(0, -10);
        EXPECT_TRUE(std::isfinite(scale));
        EXPECT_GT(scale, 0);
    }
    EXPECT_THAT(Log::TakeRecent(), testing::ElementsAre(testing::HasSubstr("0x-10")));
}

}  // namespace
}  // namespace platform
