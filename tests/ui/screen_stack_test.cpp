// The screens over the game share one set of rules: a freeze lasts while any freezing screen is
// open, a lock while any screen that holds it is open, and the back key goes to the innermost.

#include <gtest/gtest.h>

#include "support/game_scene_fixture.h"
#include "ui/ui_controller.h"

namespace {

class ScreenStackTest : public GameSceneFixture {
  protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        Frames(1);
        controller().TimeScale = 0.8f;
        scene->time.timeScale = 0.8f;
    }
    UIController& ui() const { return *UIController::Instance; }
    ScreenStack& screens() const { return ui().Screens(); }
    void Back() {
        scene->input.Queue(platform::Input::EventType::Back);
        Frames(1);
    }
};

TEST_F(ScreenStackTest, TheGameStaysFrozenUntilItsLastFreezingScreenCloses) {
    screens().Open(*ui().winScreen);
    EXPECT_EQ(scene->time.timeScale, 0.0f);
    EXPECT_TRUE(controller().isNewCubePanelOn);

    ui().OpenInfoPanel();
    ui().CloseInfoPanel();
    EXPECT_EQ(scene->time.timeScale, 0.0f) << "the win screen is still open";
    EXPECT_TRUE(controller().isNewCubePanelOn);

    screens().Close(*ui().winScreen);
    EXPECT_FALSE(ui().winScreen->Shown());
    EXPECT_FLOAT_EQ(scene->time.timeScale, 0.8f);
    EXPECT_FALSE(controller().isNewCubePanelOn);
}

TEST_F(ScreenStackTest, AThrowLockLeavesTimeRunningAndLastsWhileAnyScreenHoldsIt) {
    ui().OnSettingsButtonPressed();
    ui().OnLeaderboardButtonPressed();
    EXPECT_FLOAT_EQ(scene->time.timeScale, 0.8f);
    EXPECT_TRUE(controller().isSettingsPanelOn);
    ui().OnCloseLeaderboardButtonPressed();
    EXPECT_TRUE(controller().isSettingsPanelOn) << "settings is still open";
    ui().OnCloseSettingsButtonPressed();
    EXPECT_FALSE(controller().isSettingsPanelOn);
}

TEST_F(ScreenStackTest, ALockKeptOnCloseIsLeftForItsOwnerToRelease) {
    screens().Open(*ui().newCubeScreen);
    screens().Close(*ui().newCubeScreen, /*releaseLock=*/false);
    EXPECT_FALSE(ui().newCubeScreen->Shown());
    EXPECT_FLOAT_EQ(scene->time.timeScale, 0.8f);
    EXPECT_TRUE(controller().isNewCubePanelOn);
}

TEST_F(ScreenStackTest, TheBackKeyGoesToTheInnermostScreenOnly) {
    ui().OnSettingsButtonPressed();
    ui().OpenInfoPanel();  // takes no action on the back key
    Back();
    EXPECT_TRUE(ui().settingsScreen->Shown()) << "the info panel is innermost";
    EXPECT_TRUE(ui().infoPopupScreen->Shown());

    ui().CloseInfoPanel();
    Back();
    EXPECT_FALSE(ui().settingsScreen->Shown());
    EXPECT_FALSE(controller().isSettingsPanelOn);
    Back();  // nothing open: nothing happens
    EXPECT_FALSE(ui().settingsScreen->Shown());
}

}  // namespace
