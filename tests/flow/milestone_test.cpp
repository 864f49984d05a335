// Milestone screens for new record cubes, their prizes, the cooldown and the checkpoints that
// take the smallest number out of the game.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/services/remote_config.h"
#include "support/game_scene_fixture.h"
#include "ui/ui_controller.h"

namespace {

// Plays milestone screens through the running scene: each test stages merges, lets game time pass,
// then reads the UI, the controllers and the preferences. A number is 2 to the power of its phase,
// so phase 7 is 128 and phase 12 is 4096. An ordinary record from 128 up waits three seconds
// before its check, and a later record restarts that wait; a checkpoint opens almost at once and
// ignores the cooldown. An open screen holds the time scale at 0 until its button is pressed, so a
// test must close one screen before it can expect the next.
class MilestoneTest : public GameSceneFixture {
  protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        Seconds(1.0);
    }
    // Looks the instance up on every call, so a test never holds a reference across a rebuilt
    // scene.
    UIController& ui() const { return *UIController::Instance; }
    bool ScreenOpen() const { return ui().newCubeScreen->Shown(); }

    /// Two equal cubes merged at once into `phase`, well away from the lose line.
    void MergeInto(int phase, float z = 10.0f) {
        // Both cubes are one phase below the result, as in play: for phase 7 two 64s merge. The
        // merge is called directly rather than left to a collision, so its moment is exact and the
        // waits can be timed from it.
        CubeController& a = PlaceBoardCube(phase - 1, {-1.0f, 0.98f, z});
        CubeController& b = PlaceBoardCube(phase - 1, {1.0f, 0.98f, z});
        gameplay().MergeCubes(phase, &a, &b, {-1.0f, 0.98f, z}, false);
    }
    // The asserts only leave this helper on failure; the calling test runs on. The click handler
    // is called directly, so the check that the button is shown stands in for what a real tap
    // would need.
    void PressOk(platform::Widget* panel, const char* button) {
        auto* b = dynamic_cast<platform::Button*>(panel->Find(button));
        ASSERT_NE(b, nullptr) << button;
        ASSERT_TRUE(b->Shown()) << button;
        b->onClick();
    }
};

// The two waits bracket the delay: nothing at 2.9 s, a screen at 3.1 s.
TEST_F(MilestoneTest, TheFirst128OpensAPrizeScreenThreeSecondsLaterAndTheNextWaitsOutTheCooldown) {
    MergeInto(7);
    Seconds(2.9);
    EXPECT_FALSE(ScreenOpen());
    Seconds(0.2);
    ASSERT_TRUE(ScreenOpen());
    EXPECT_EQ(scene->time.timeScale, 0.0f);
    EXPECT_TRUE(controller().isNewCubePanelOn);
    EXPECT_EQ(ui().newCubeNumberText->text, "128");
    EXPECT_TRUE(ui().prizeMiddlePanel->Shown());
    EXPECT_FALSE(ui().messageMiddlePanel->Shown());
    EXPECT_FALSE(ui().checkpointPanel->Shown());
    EXPECT_THAT(ui().prizeImage->sprite, testing::EndsWith("prize_color.png"));
    EXPECT_FALSE(ui().isCooldownOver);
    // The cooldown starts when the screen opens, not at the merge: counted from the merge it would
    // already be about 3 s below 120.
    EXPECT_NEAR(ui().newCubeCooldownTime, 120.0f, 0.2f);

    PressOk(ui().prizeMiddlePanel, "getButton");
    EXPECT_FALSE(ScreenOpen());
    EXPECT_FLOAT_EQ(scene->time.timeScale, controller().TimeScale);
    // The default of -1 tells a key that was never written from a real count.
    EXPECT_EQ(scene->Prefs().GetInt("ColorCubeCount", -1), 2);
    EXPECT_EQ(ui().colorCubeNumberText->text, "2");
    EXPECT_EQ(ui().PrizeCounter(), 1);
    EXPECT_TRUE(controller().isNewCubePanelOn) << "the throw stays locked a moment";
    // The lock outlives the press by less than a quarter of a second, so the tap that closes the
    // screen does not also throw a cube.
    Seconds(0.25);
    EXPECT_FALSE(controller().isNewCubePanelOn);

    // a new 256 during the cooldown: no screen, but the check counts
    MergeInto(8, 12.0f);
    Seconds(3.5);
    EXPECT_FALSE(ScreenOpen());
    // One count for the 128 that opened a screen and one for the 256 that did not.
    EXPECT_EQ(gameplay().PopupCounter(), 2);
}

// Counted from the first merge, the second comes at 2 s. At 4 s the first wait would be over, yet
// nothing opens; the restarted wait ends at 5 s and the look at 5.2 s finds one screen, for 256.
TEST_F(MilestoneTest, QuickRecordsWaitForTheLastAndShowTheHighest) {
    MergeInto(7);
    Seconds(2.0);
    MergeInto(8, 12.0f);
    Seconds(2.0);
    EXPECT_FALSE(ScreenOpen()) << "the wait starts again with every such merge";
    Seconds(1.2);
    ASSERT_TRUE(ScreenOpen());
    EXPECT_EQ(ui().newCubeNumberText->text, "256");
}

TEST_F(MilestoneTest, WithoutACooldownEverySixthCheckCarriesAPrize) {
    // The transport answers inside the call, so the values are already there when ActivateFetched
    // runs. They must be active before the first merge, whose check reads the cooldown.
    platform::RemoteConfig::SetTransport([](auto done) {
        done(platform::RemoteConfig::Values{{"newCubeCooldown", 0.0}}, "");
    });
    platform::RemoteConfig::FetchAsync(nullptr);
    ASSERT_TRUE(platform::RemoteConfig::ActivateFetched());
    std::vector<bool> prizes;
    // Five checks, 128 to 2048: the first brings a prize and the next four a plain message. The
    // loop stops at 11 because phase 12 would open a checkpoint instead.
    for (int phase = 7; phase <= 11; ++phase) {
        // Each merge lies one unit further up the board, z 8 to 12, to keep it clear of the cubes
        // the earlier rounds left.
        MergeInto(phase, 8.0f + float(phase - 7));
        Seconds(3.2);
        ASSERT_TRUE(ScreenOpen()) << phase;
        prizes.push_back(ui().prizeMiddlePanel->Shown());
        // Prize and message panels close with different buttons, so the press has to follow the
        // panel that was just recorded.
        PressOk(prizes.back() ? ui().prizeMiddlePanel : ui().messageMiddlePanel,
                prizes.back() ? "getButton" : "continueButton");
        // Lets the short throw lock after the press run out before the next round.
        Seconds(0.3);
    }
    EXPECT_THAT(prizes, testing::ElementsAre(true, false, false, false, false));
    EXPECT_TRUE(ui().isCooldownOver);
}

TEST_F(MilestoneTest, SmallRecordsOpenNothing) {
    // Phases 4 to 6 are 16, 32 and 64, all below the first milestone of 128.
    for (int phase = 4; phase <= 6; ++phase) MergeInto(phase, 8.0f + float(phase));
    Seconds(4.0);
    EXPECT_FALSE(ScreenOpen());
    EXPECT_FALSE(gameplay().WillNewCubePanelShow());
}

TEST_F(MilestoneTest, ANew4096IsACheckpointWhoseOkTurnsEveryTwoIntoAFour) {
    // Pretends 2048 is already the best, so that the merge into phase 12 is the next record.
    gameplay().currentPhase = 11;
    ui().StartNewCubeScreenCooldown(100.0f);  // the checkpoint opens even in a cooldown
    // Phase 2 shows a 4. This cube is the control: it must come through the OK unchanged.
    CubeController& two = PlaceBoardCube(2, {0.0f, 0.98f, 13.0f});
    SetThrowingPhase(2);
    MergeInto(12, 9.0f);
    // The two looks, at 0.05 s and 0.15 s, show that a checkpoint has its own brief delay instead
    // of the three-second wait.
    Seconds(0.05);
    EXPECT_FALSE(ScreenOpen());
    Seconds(0.1);
    ASSERT_TRUE(ScreenOpen());
    EXPECT_TRUE(ui().checkpointPanel->Shown());
    EXPECT_FALSE(ui().withPrizePanel->Shown());
    EXPECT_FALSE(ui().checkpointPrizeParent->Shown()) << "no prize picture in a cooldown";
    EXPECT_EQ(ui().checkpointMsgText->anchoredPosition, glm::vec2(0.0f, -214.0f));
    EXPECT_EQ(ui().firstCubeNumberText->text, "2");
    EXPECT_EQ(ui().secondCubeNumberText->text, "4");
    EXPECT_EQ(ui().checkpointMsgText->text,
              "All 2's are now 4. There are no more number 2 cubes in the game");
    // The erased phase is stored when the screen opens, before OK is pressed.
    EXPECT_EQ(scene->Prefs().GetInt("ErasenPhase", -1), 1);

    // the board's 2s: phase 1 is the eliminated number for a 4096 checkpoint
    CubeController& one = PlaceBoardCube(1, {1.5f, 0.98f, 11.0f});
    // Both the board cube and the throwing cube become 2s only after the screen is open. That they
    // still turn into 4s shows the change is made at the press, over the cubes present then.
    SetThrowingPhase(1);
    PressOk(ui().checkpointPanel, "okButton");
    EXPECT_FALSE(ScreenOpen());
    EXPECT_EQ(one.phase, 2);
    EXPECT_THAT(one.numberTexts, testing::Each(testing::Field(&platform::TextMesh::text, "4")));
    EXPECT_EQ(Throwing()->phase, 2);
    EXPECT_EQ(two.phase, 2) << "other numbers stay";
    EXPECT_EQ(scene->Prefs().GetInt("ColorCubeCount", -1), 2) << "a buff, picture or not";
}

TEST_F(MilestoneTest, TheCheckpointMessageNamesTheNumbersInTheInterfaceLanguage) {
    EXPECT_EQ(ui().LocalizeErasenCubeMsgText("8", "16"),
              "All 8's are now 16. There are no more number 8 cubes in the game");
    controller().interfaceLanguage = "Korean";
    EXPECT_EQ(ui().LocalizeErasenCubeMsgText("8", "16"),
              "이제 8는 모두 16입니다. 게임에서 더 이상 숫자 8 큐브가 없습니다.");
    // A language without a translation falls back to the English text.
    controller().interfaceLanguage = "Klingon";
    EXPECT_THAT(ui().LocalizeErasenCubeMsgText("8", "16"), testing::StartsWith("All 8's"));

    controller().interfaceLanguage = "English";
    // Each phase past 11 retires one more number: phase 12 erases phase 1, the 2, and phase 14
    // erases phase 3, the 8, which becomes 16.
    gameplay().currentPhase = 13;
    MergeInto(14, 9.0f);
    Seconds(0.2);
    ASSERT_TRUE(ScreenOpen());
    EXPECT_EQ(ui().firstCubeNumberText->text, "8");
    EXPECT_EQ(ui().secondCubeNumberText->text, "16");
}

TEST_F(MilestoneTest, ARecordOnOneBoardOpensNoMilestoneOnTheOther) {
    MergeInto(7);  // a record on the main board, check pending
    // Switches boards while the check is still waiting. The check finds no record on this board
    // and opens nothing, but the main board's record stays marked as changing.
    gameplay().isAlternateMode = true;
    Seconds(3.5);
    EXPECT_FALSE(ScreenOpen()) << "the alternate board made no record";
    EXPECT_TRUE(gameplay().HighestPhaseIsChanging());
}

TEST_F(MilestoneTest, AGameOverCancelsAPendingCheck) {
    MergeInto(7);
    CubeController& cube = PlaceBoardCube(9, {-1.5f, 0.98f, 3.6f});
    Frames(1);
    // a finger held below the throwing area keeps the lose band from pushing it back out
    Press(0.0f, 0.5f);
    // Without this the trip would open the rescue offer and the game would not be over.
    gameplay().TotalFreeRescueDone = 1;  // the rescue was taken: this trip ends the game
    cube.Body().SetVelocity({0.0f, 0.0f, -3.0f});
    // The trip has to happen within a second, well inside the three-second wait, or the check
    // would run before the game over could cancel it.
    ASSERT_TRUE(RunUntil([&] { return gameplay().isGameOver; }, 1.0))
        << platform::VecText(Position(cube)) << " " << cube.gameObject().tag;
    Release(0.0f, 0.5f);
    // Longer than the whole wait, so a check that survived would have opened its screen by now.
    Seconds(4.0);
    EXPECT_FALSE(ScreenOpen());
    EXPECT_FALSE(gameplay().HighestPhaseIsChanging());
}

}  // namespace
