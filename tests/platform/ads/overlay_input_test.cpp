// The test ads on screen: where the banner lies, which presses the ads take from the game, and
// the close button the player presses.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ad_test_support.h"

namespace platform::ads {
namespace {

using testing::ElementsAre;
using Type = Input::EventType;

// Starts each test with a loaded banner on screen and an empty recorder. The width and height are
// the window that Take passes on, so a test resizes it by changing them.
class OverlayInputTest : public TestNetworkTest {
  protected:
    void SetUp() override {
        StartSdk();
        Sdk::CreateBanner(kBanner, BannerPosition::BottomCenter);
        Sdk::ShowBanner(kBanner);
        Seconds(0.6);
        recorder.Take();
    }
    bool Take(Type type, glm::vec2 at) { return network->TakeInput(type, at, width, height); }
    // The centre of a widget in screen pixels, with y counted upwards from the bottom edge.
    glm::vec2 Centre(const Widget& w) const {
        const UiRect& r = w.ScreenRect();
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    int width = 1080, height = 1920;
};

TEST_F(OverlayInputTest, TheBannerIsAStripAtTheBottomThatTakesOnlyPressesOnItself) {
    network->Overlay().Layout(width, height);
    const UiRect strip = network->Overlay().banner->ScreenRect();
    EXPECT_FLOAT_EQ(strip.y, 0.0f);
    EXPECT_FLOAT_EQ(strip.h, 150.0f);
    EXPECT_FLOAT_EQ(strip.w, 1080.0f);

    EXPECT_FALSE(Take(Type::Press, {540, 400})) << "the game's";
    // Lies on the banner, but the press before it went to the game, so the release does too.
    EXPECT_FALSE(Take(Type::Release, {540, 60})) << "a release follows its press";
    EXPECT_TRUE(Take(Type::Press, {540, 60}));
    // Off the strip, yet still the ad's, because the press began on it. The release back on the
    // strip then makes the click.
    EXPECT_TRUE(Take(Type::Move, {560, 400}));
    EXPECT_TRUE(Take(Type::Release, {540, 60}));
    Frames(1);
    EXPECT_THAT(recorder.Take(), ElementsAre("banner.clicked"));

    width = 1920;  // a wide window fits the ads by height, as the interface does
    height = 1080;
    network->Overlay().Layout(width, height);
    // 150 units scaled by 1080 / 1920 come to 84.375 pixels.
    EXPECT_NEAR(network->Overlay().banner->ScreenRect().h, 150.0f * 1080 / 1920, 0.01f);
}

TEST_F(OverlayInputTest, AFullScreenAdTakesEveryPressAndClosesWithItsButtonOnceItMay) {
    Loaded(AdFormat::Interstitial);
    EXPECT_FALSE(Take(Type::Press, {540, 1000})) << "a press before the ad stays the game's";
    Sdk::ShowInterstitial(kInter);
    Frames(1);
    recorder.Take();
    // The ad is up by now, but this release ends a press the game already has; taking it would
    // leave the game with a press that never ends.
    EXPECT_FALSE(Take(Type::Release, {540, 1000})) << "and so does its release";

    EXPECT_TRUE(Take(Type::Press, {540, 1000}));
    EXPECT_TRUE(Take(Type::Release, {540, 1000}));
    Seconds(3.1);
    // Layout places the widgets for this window size, so it runs before the button's centre is
    // read.
    network->Overlay().Layout(width, height);
    const glm::vec2 close = Centre(*network->Overlay().closeButton);
    EXPECT_GT(close.x, 900.0f) << "top right";
    EXPECT_GT(close.y, 1700.0f);
    EXPECT_TRUE(Take(Type::Press, close));
    EXPECT_TRUE(Take(Type::Release, close));
    Frames(1);
    EXPECT_THAT(recorder.Take(), ElementsAre("interstitial.clicked", "interstitial.hidden"))
        << "the first press landed on the ad's picture";
    // With the ad closed, the same point belongs to the game again.
    EXPECT_FALSE(Take(Type::Press, {540, 1000}));
}

}  // namespace
}  // namespace platform::ads
