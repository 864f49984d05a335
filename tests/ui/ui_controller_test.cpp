// The HUD's own rules: themes, the settings and info screens, rewarded-video grants, the
// milestone cooldown, and what a drag shows.

#include <gtest/gtest.h>

#include "services/ad_controller.h"
#include "support/game_scene_fixture.h"
#include "ui/interface_canvas.h"
#include "ui/ui_controller.h"

namespace {

// Drives the HUD through a running game scene: a test clicks widgets, calls the UI controller or
// sends pointer input, lets frames or seconds pass, then reads the result back from widgets,
// controller flags and stored preferences. The UI controller and canvas are looked up through
// their singletons at each use. Input and timers need frames to run before their effect can be
// checked, so the order of steps inside a test matters.
class HudTest : public GameSceneFixture {
  protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        Frames(1);
    }
    UIController& ui() const { return *UIController::Instance; }
    platform::Canvas& canvas() const { return InterfaceCanvas::Instance->canvas; }
    // Lays the canvas out at the current screen size first, so the click meets up-to-date
    // rectangles. The result is false when another screen covers the widget; w must not be null.
    bool Click(platform::Widget* w) {
        canvas().Layout(scene->screen.width, scene->screen.height);
        return canvas().Click(*w);
    }
    platform::PreferenceStore& prefs() const { return scene->Prefs(); }
};

TEST_F(HudTest, TheNoAdsButtonOpensACardThatTurnsTheAdsOffForThisDeviceAndOnAgain) {
    AdController& ads = *AdController::Instance;
    ASSERT_FALSE(ads.NoAds);
    ASSERT_TRUE(Click(ui().noAdsButton));
    ASSERT_NE(ui().noAdsScreen, nullptr);
    EXPECT_TRUE(ui().noAdsScreen->Shown());
    EXPECT_TRUE(controller().isSettingsPanelOn) << "no throw under the card";
    EXPECT_TRUE(ui().noAdsOfferText->Shown());
    EXPECT_FALSE(ui().noAdsTurnOnButton->Shown());

    ASSERT_TRUE(Click(ui().noAdsTurnOffButton));
    EXPECT_TRUE(ads.NoAds);
    // The fallback of -1 tells a key that was never written from a stored 0, which matters when
    // the ads come back on.
    EXPECT_EQ(prefs().GetInt("NoAds", -1), 1);
    EXPECT_TRUE(ui().noAdsDoneText->Shown()) << "the card says the ads are off";
    EXPECT_FALSE(ui().noAdsTurnOffButton->Shown());

    ASSERT_TRUE(Click(ui().noAdsTurnOnButton));
    EXPECT_FALSE(ads.NoAds);
    EXPECT_EQ(prefs().GetInt("NoAds", -1), 0);

    // A queued key does nothing until a frame reads it.
    scene->input.Queue(Type::Back);
    Frames(1);
    EXPECT_FALSE(ui().noAdsScreen->Shown()) << "the back key closes the card";
    EXPECT_FALSE(controller().isSettingsPanelOn);
}

TEST_F(HudTest, ThemesNeverRepeatAndColourBackgroundAndBoard) {
    // With a single theme a change could not avoid a repeat.
    ASSERT_GE(ui().bgColors.size(), 2u);
    auto* board = gameplay().currentPlatform->GetComponent<platform::MeshRenderer>();
    int last = prefs().GetInt("RandomColor", -1);
    for (int i = 0; i < 40; ++i) {
        ui().ChangeGameColors();
        const int index = prefs().GetInt("RandomColor", -1);
        // An assert, because the index is used below: if no theme was ever stored, last is -1 too,
        // and the test stops here instead of indexing with -1.
        ASSERT_NE(index, last);
        EXPECT_EQ(ui().bgImage->color, ui().bgColors[size_t(index)]);
        EXPECT_EQ(board->materials[0]->color, ui().platformColorsWalls[size_t(index)]);
        EXPECT_EQ(board->materials[1]->color, ui().platformColorsGround[size_t(index)]);
        // nothing flying high shows through the top bars
        EXPECT_EQ(ui().mainUI->color.a, 1.0f);
        EXPECT_EQ(ui().alternateModeUI->color, ui().mainUI->color);
        EXPECT_LT(ui().mainUI->color.r, ui().bgImage->color.r + 1e-6f);
        last = index;
    }
}

TEST_F(HudTest, TheSettingsButtonOpensItsScreenAndBlocksThrowing) {
    EXPECT_TRUE(Click(ui().settingsButton));
    EXPECT_TRUE(ui().settingsScreen->Shown());
    EXPECT_TRUE(controller().isSettingsPanelOn);
    Press(0.0f, 3.0f);
    EXPECT_FALSE(Throwing()->isHolding);
    // the screen covers the buttons under it
    EXPECT_FALSE(Click(ui().leaderboardButton));
    EXPECT_TRUE(Click(ui().settingsScreen->FindPath("settingsScreenCard.settingsCloseButton")));
    EXPECT_FALSE(controller().isSettingsPanelOn);
}

TEST_F(HudTest, TheInfoPanelHoldsTheGameStillAndClosingRestoresTheScenesTimeScale) {
    // A scale other than 1 shows that closing restores the controller's value and not a fixed 1.
    controller().TimeScale = 0.8f;
    ui().OpenInfoPanel();
    EXPECT_EQ(scene->time.timeScale, 0.0f);
    ui().CloseInfoPanel();
    EXPECT_FLOAT_EQ(scene->time.timeScale, 0.8f);
}

// Type 1 pays into the bomb cubes and type 0 into the colour cubes. The second event of the same
// video falls inside a short window and adds nothing, so the count goes from 1 to 2, not 3.
TEST_F(HudTest, OneVideoRaisingBothRewardEventsGrantsOneCube) {
    ui().SetPressedBuffButtonType(1);
    ui().OnWatchVideoSuccess("unit", "reward", "info");
    ui().OnWatchVideoSuccess2("unit", "info");
    EXPECT_EQ(prefs().GetInt("BombCubeCount", -1), 2);  // default 1, plus 1
    EXPECT_EQ(ui().bombCubeNumberText->text, "2");
    EXPECT_FALSE(prefs().HasKey("ColorCubeCount"));

    scene->time.timeScale = 0.0f;  // the window is real time
    Seconds(1.1);
    ui().SetPressedBuffButtonType(0);
    // The second event alone, once the window has passed, still grants a cube.
    ui().OnWatchVideoSuccess2("unit", "info");
    EXPECT_EQ(prefs().GetInt("ColorCubeCount", -1), 2);
}

TEST_F(HudTest, ARewardDuringTheRescueVideoGrantsNothing) {
    controller().isRescueAdShowing = true;
    ui().OnWatchVideoSuccess("unit", "reward", "info");
    EXPECT_FALSE(prefs().HasKey("ColorCubeCount"));
}

TEST_F(HudTest, TheMilestoneCooldownRunsOnRealTime) {
    // With scaled time stopped, a cooldown counted in game time would never end. The checks at 1.9
    // and 2.1 seconds leave 0.1 either side of the 2.0 limit.
    scene->time.timeScale = 0.0f;
    ui().StartNewCubeScreenCooldown(2.0f);
    Seconds(1.9);
    EXPECT_FALSE(ui().isCooldownOver);
    Seconds(0.2);
    EXPECT_TRUE(ui().isCooldownOver);
    EXPECT_FALSE(ui().startNewCubeCooldown);
}

TEST_F(HudTest, ADragShowsTheCancelButtonInsteadOfTheHint) {
    Seconds(0.5);
    EXPECT_TRUE(ui().dragText->Shown());
    EXPECT_FALSE(ui().throwCancelButton->Shown());
    Press(0.0f, 3.0f);
    EXPECT_FALSE(ui().dragText->Shown());
    EXPECT_TRUE(ui().throwCancelButton->Shown());
    Release(2.5f, 6.5f);  // over the cancel button: the cube stays
    EXPECT_TRUE(ui().dragText->Shown());
    EXPECT_FALSE(ui().throwCancelButton->Shown());
    // isThrowing stays true while the cube still waits to be thrown; a real throw clears it.
    EXPECT_TRUE(Throwing()->isThrowing);
}

TEST_F(HudTest, TheCancelButtonCoversTheWholeAreaWhereAReleaseKeepsTheCube) {
    Seconds(1.0);
    Press(0.0f, 3.0f);
    ASSERT_TRUE(ui().throwCancelButton->Shown());
    // The button has only just appeared, so its rectangle is read after a fresh layout.
    canvas().Layout(scene->screen.width, scene->screen.height);
    const platform::UiRect r = ui().throwCancelButton->ScreenRect();
    // the corners of the cancelling area, a hair inside, and its middle
    for (const glm::vec2 p :
         {glm::vec2(1.51f, 5.71f), glm::vec2(3.39f, 5.71f), glm::vec2(1.51f, 7.29f),
          glm::vec2(3.39f, 7.29f), glm::vec2(2.45f, 6.5f)}) {
        const glm::vec2 s = ScreenAt(p.x, p.y);
        EXPECT_TRUE(s.x >= r.x && s.x <= r.x + r.w && s.y >= r.y && s.y <= r.y + r.h)
            << "world (" << p.x << ", " << p.y << ") is off the button";
    }
    // and it is not larger than the area: just outside it a release throws
    const glm::vec2 outside = ScreenAt(1.45f, 6.5f);
    EXPECT_LT(outside.x, r.x);
}

// 12345 plus 2 gives 12347, shown with a dot between the thousands.
TEST_F(HudTest, AMergeShowsTheFormattedScore) {
    controller().PlayerScore = 12345;
    controller().IncreaseScore(2, false);
    EXPECT_EQ(ui().playerScoreUIText->text, "12.347");
}

}  // namespace
