// A rewarded video shown by the ad layer pays the HUD's buff cube: once per video, for the
// button that asked, and never for the rescue's own video.

#include <gtest/gtest.h>

#include "ad_scene_fixture.h"

namespace {

class VideoRewardTest : public AdSceneTest {
  protected:
    void SetUp() override {
        AdSceneTest::SetUp();
        prefs().SetInt("ColorCubeCount", 0);
        ui().CheckPowerUpsIcons();
        Seconds(1.0);  // the video has loaded
    }
    int Stock(const char* key) const { return prefs().GetInt(key, 1); }
};

TEST_F(VideoRewardTest, AVideoWatchedToItsEndGrantsOneCubeOfTheButtonThatAskedForIt) {
    ui().OnColorCubeButtonPressed();
    ASSERT_TRUE(Showing());
    Seconds(network().settings.rewardedSeconds - 0.5);
    EXPECT_EQ(Stock("ColorCubeCount"), 0) << "nothing before the end";
    Seconds(1.0);
    EXPECT_EQ(Stock("ColorCubeCount"), 1) << "reward and revenue both came: one cube";
    EXPECT_EQ(ui().colorCubeNumberText->text, "1");
    EXPECT_FALSE(ui().colorCubeShowAdImg->Shown());
    network().CloseAd();
    Seconds(1.0);
    EXPECT_EQ(Stock("ColorCubeCount"), 1);

    // the bomb button, with no stock ever stored, ends with the default one plus one
    prefs().DeleteKey("BombCubeCount");
    ui().SetPressedBuffButtonType(1);
    ads().ShowRewarded();
    Seconds(network().settings.rewardedSeconds + 0.5);
    EXPECT_EQ(Stock("BombCubeCount"), 2);
    EXPECT_EQ(Stock("ColorCubeCount"), 1);
}

TEST_F(VideoRewardTest, AVideoLeftEarlyOrPlayedForTheRescueGrantsNoCube) {
    ui().OnColorCubeButtonPressed();
    Seconds(1.0);
    network().CloseAd();
    Seconds(1.0);
    EXPECT_EQ(Stock("ColorCubeCount"), 0);

    controller().isRescueAdShowing = true;
    ads().ShowRewarded();
    Seconds(network().settings.rewardedSeconds + 0.5);
    EXPECT_EQ(Stock("ColorCubeCount"), 0);
}

}  // namespace
