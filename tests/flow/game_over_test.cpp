// The main board's game over: from the lose line's trip to the next game on a new board.

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cubes/lose_trigger.h"
#include "platform/services/analytics.h"
#include "support/game_scene_fixture.h"
#include "ui/ui_controller.h"

namespace {

using testing::Contains;

// The z of the first board. Each game over lays the next one 53 further on, at 60.35 and then
// 113.35.
constexpr float kFirstBoardZ = 7.35f;

class GameOverTest : public GameSceneFixture {
  protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        Seconds(1.0);
        // The result is dropped on purpose: it empties the record of events from the start-up, so
        // a test can count just those of its own game over.
        platform::Analytics::TakeRecent();
    }

    // More than one board may be active, each with its own line, so the line is picked by its
    // parent. The answer changes when currentPlatform does, and it is null if that board has no
    // active line.
    LoseTrigger* MainLoseLine() const {
        for (platform::GameObject* line : ActiveObjectsNamed("Lose Line"))
            if (line->transform().Parent() == &gameplay().currentPlatform->transform())
                return line->GetComponent<LoseTrigger>();
        return nullptr;
    }

    /// A settled cube rolling back into the lose line; returns the game time of the trip.
    double TripTheLoseLine(int phase = 9) {
        // Placed relative to the board in play, so the helper also works after a game over: z 3.6
        // on the first board, 56.6 on the second.
        CubeController& cube =
            PlaceBoardCube(phase, {-1.5f, 0.98f, controller().BoardOffset() + 3.6f});
        Frames(1);
        // a finger held below the throwing area keeps the lose band from pushing it back out
        Press(0.0f, 0.5f);
        gameplay().TotalFreeRescueDone = 1;  // the rescue was taken: this trip ends the game
        cube.Body().SetVelocity({0.0f, 0.0f, -3.0f});
        // EXPECT and not ASSERT, because GoogleTest's fatal checks return without a value and this
        // function returns a double.
        EXPECT_TRUE(RunUntil([&] { return gameplay().isGameOver; }, 1.0)) << "no game over";
        Release(0.0f, 0.5f);
        return Now();
    }

    UIController& ui() const { return *UIController::Instance; }
};

TEST_F(GameOverTest, ASettledCubeRollingIntoTheLoseLineEndsTheGameAndTheNextStartsOnANewBoard) {
    platform::GameObject* oldBoard = gameplay().currentPlatform;
    // The pool can hand the same object out again, so a plain pointer could not tell whether this
    // cube is still in play; the handle is asked at the end.
    const CubeHandle resting(&PlaceBoardCube(4, {1.0f, 0.98f, 11.0f}));
    controller().PlayerScore = 120;
    controller().PlayerBestScore = 100;
    const double tripped = TripTheLoseLine();

    // The old board remains the current one until the second phase 1.5 s later, so this still asks
    // the line that was tripped.
    EXPECT_FALSE(MainLoseLine()->Armed()) << "the line fires once";
    EXPECT_EQ(controller().gameOverCount, 1);
    // Score and best are settled at the trip itself, not when the new board comes: 120 beats 100
    // and becomes the best, in memory and in the preferences, before the score drops to 0.
    EXPECT_EQ(controller().PlayerScore, 0);
    EXPECT_EQ(controller().PlayerBestScore, 120);
    EXPECT_EQ(scene->Prefs().GetString("PlayerBestScore", ""), "120");
    EXPECT_EQ(scene->Prefs().GetString("PlayerScore", ""), "0");
    EXPECT_EQ(ui().playerBestScoreUIText->text, "Best: 120");
    EXPECT_TRUE(ui().bestScoreParent->Shown());
    EXPECT_EQ(ui().playerScoreUIText->text, "0");

    // between the phases nothing can be picked up, nor does a throwing cube come
    Press(0.0f, 3.0f);
    EXPECT_FALSE(Throwing()->isHolding);
    Release(0.0f, 3.0f);
    // isGameOver stays set for the whole wait between the phases; its fall marks the moment when
    // the new board is in place.
    ASSERT_TRUE(RunUntil([&] { return !gameplay().isGameOver; }, 2.0));
    EXPECT_NEAR(Now() - tripped, 1.5, 0.02);

    platform::GameObject* newBoard = gameplay().currentPlatform;
    ASSERT_NE(newBoard, oldBoard);
    platform::ExpectNear(newBoard->transform().Position(), {0.0f, 0.97f, kFirstBoardZ + 53.0f},
                         1e-4f);
    // A pooled board is switched off and not destroyed, so the old pointer may still be asked.
    EXPECT_FALSE(oldBoard->ActiveSelf()) << "the old board is back in the pool";
    EXPECT_FALSE(resting.Alive()) << "and so are its cubes";
    for (CubeController* c : ActiveCubes())
        EXPECT_GT(Position(*c).z, 53.0f) << "every cube in play is on the new board";
    EXPECT_EQ(Throwing(), nullptr);
    EXPECT_TRUE(controller().isPlacingStartScenario) << "a start scenario drops in";

    const double secondPhase = Now();
    // The throwing cube comes 0.5 s into the second phase, without waiting for the start scenario
    // to end.
    ASSERT_TRUE(RunUntil([&] { return Throwing() != nullptr; }, 1.0));
    EXPECT_NEAR(Now() - secondPhase, 0.5, 0.02);
    EXPECT_NEAR(Position(*Throwing()).z, 53.0f + 1.4f, 0.05f);
    // the camera glided along, 0.4 s after the trip and over 1.5 s
    EXPECT_NEAR(scene->mainCamera->transform().Position().z, 53.0f - 2.2f, 0.01f);

    const auto events = platform::Analytics::TakeRecent();
    // SetUp emptied the record, so these two are all that the game over sent: the same event name,
    // once to each service.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].service, platform::EventService::Attribution);
    EXPECT_EQ(events[0].name, "Play_Again");
    EXPECT_EQ(events[0].parameters, (nlohmann::json{{"af_level", "1"}, {"af_content_id", "1"}}));
    EXPECT_EQ(events[1].service, platform::EventService::Analytics);
    EXPECT_EQ(events[1].name, "Play_Again");
}

TEST_F(GameOverTest, AScoreEqualToTheBestLeavesTheStoredBestAlone) {
    // Both the stored and the live best are set, so the checks below can tell if either is changed
    // by an equal score.
    scene->Prefs().SetString("PlayerBestScore", "100");
    controller().PlayerBestScore = 100;
    controller().PlayerScore = 100;
    TripTheLoseLine();
    EXPECT_EQ(controller().PlayerBestScore, 100);
    EXPECT_EQ(scene->Prefs().GetString("PlayerBestScore", ""), "100");
}

TEST_F(GameOverTest, AFirstGameEndingWithNoScoreShowsABestOfZero) {
    TripTheLoseLine();
    EXPECT_TRUE(ui().bestScoreParent->Shown());
    // With no best stored and no points made, the best is still shown, as 0, and not hidden.
    EXPECT_EQ(ui().playerBestScoreUIText->text, "Best: 0");
    EXPECT_EQ(ui().playerScoreUIText->anchoredPosition, glm::vec2(0.0f, -45.0f));
}

TEST_F(GameOverTest, TheLostBoardPlaysNoMoreWhileItIsLeftBehind) {
    // Two equal cubes about to meet when the line trips: they must not merge into the new game.
    CubeController& a = PlaceBoardCube(3, {-0.7f, 0.98f, 10.0f});
    // The centres are 1.4 apart and the cubes close at 6 m/s, so they meet long before the 1.4 s
    // below are over.
    CubeController& b = PlaceBoardCube(3, {0.7f, 0.98f, 10.0f});
    TripTheLoseLine();
    a.Body().SetVelocity({3.0f, 0.0f, 0.0f});
    b.Body().SetVelocity({-3.0f, 0.0f, 0.0f});
    // Stops just short of the 1.5 s at which the board is cleared, so the two cubes are still
    // there. No score, no cube of phase 4 and an unchanged currentPhase together show that they
    // did not merge.
    Seconds(1.4);
    EXPECT_EQ(controller().PlayerScore, 0);
    EXPECT_EQ(gameplay().currentPhase, 3);
    EXPECT_TRUE(ActiveCubesOfPhase(4).empty());
}

TEST_F(GameOverTest, ASecondGameOverDuringTheFirstIsIgnored) {
    TripTheLoseLine();
    // Tries three ways into a game over, the two retry handlers of the screen and the direct call.
    // None may raise the count, open the warning or start a second sequence.
    ui().OnRetryLevel();
    ui().OnRetryLevelButtonPressed();
    gameplay().StartGameOver();
    EXPECT_FALSE(ui().warningPopupScreen->Shown());
    Seconds(2.0);
    EXPECT_EQ(controller().gameOverCount, 1);
    EXPECT_FALSE(gameplay().isGameOver);
    // Counts the active boards. A second sequence would leave another board, or one at 113.35 in
    // place of 60.35.
    int boards = 0;
    for (platform::GameObject* b : ActiveObjectsNamed("Platform(Clone)")) {
        ++boards;
        EXPECT_NEAR(b->transform().Position().z, kFirstBoardZ + 53.0f, 1e-3f);
    }
    EXPECT_EQ(boards, 1);
}

TEST_F(GameOverTest, AThrownCubeFlyingThroughTheLineTripsNothing) {
    ThrowFrom(0.0f);
    Seconds(0.5);
    EXPECT_FALSE(gameplay().isGameOver);
    // The cube starts at z 1.4 and flies out through the line, so the line has to tell it from a
    // settled cube and stay armed for the latter.
    EXPECT_TRUE(MainLoseLine()->Armed());
}

TEST_F(GameOverTest, ABoardTakenFromThePoolAgainHasItsLineArmed) {
    TripTheLoseLine();
    // Runs past the 1.5 s swap, so MainLoseLine() below finds the line of the new board and not
    // the tripped one.
    Seconds(2.0);
    ASSERT_TRUE(MainLoseLine()->Armed()) << "the new board's line";
    // a second game over takes the first board (and its disarmed line) from the pool again
    Seconds(4.0);
    TripTheLoseLine();
    Seconds(2.0);
    EXPECT_EQ(controller().gameOverCount, 2);
    // Being disarmed belongs to the board object and would survive its stay in the pool, so the
    // line must be armed again when the board is laid. Otherwise the third game could not be lost.
    EXPECT_TRUE(MainLoseLine()->Armed());
    EXPECT_NEAR(gameplay().currentPlatform->transform().Position().z, kFirstBoardZ + 106.0f, 1e-3f);
}

TEST_F(GameOverTest, TheRestartConfirmationFreezesAndDecliningResumesUntouched) {
    CubeController& cube = PlaceBoardCube(5, {1.0f, 0.98f, 11.0f});
    Seconds(0.5);
    const glm::vec3 before = Position(cube);
    ui().OnRetryLevelButtonPressed();
    EXPECT_TRUE(ui().warningPopupScreen->Shown());
    // Time stands still and the throw is locked by its own flag, isNewCubePanelOn; declining has
    // to undo both.
    EXPECT_EQ(scene->time.timeScale, 0.0f);
    EXPECT_TRUE(controller().isNewCubePanelOn);
    Press(0.0f, 3.0f);
    EXPECT_FALSE(Throwing()->isHolding);
    Release(0.0f, 3.0f);

    ui().OnWarningDeclineButtonPressed();
    EXPECT_FALSE(ui().warningPopupScreen->Shown());
    // Play resumes at the controller's TimeScale, which need not be 1.
    EXPECT_FLOAT_EQ(scene->time.timeScale, controller().TimeScale);
    EXPECT_FALSE(controller().isNewCubePanelOn);
    EXPECT_FALSE(gameplay().isGameOver);
    EXPECT_EQ(controller().gameOverCount, 0);
    platform::ExpectNear(Position(cube), before, 1e-3f);
}

TEST_F(GameOverTest, AcceptingTheRestartRunsTheGameOverAndGreysTheTopButtonsForFiveSeconds) {
    ui().OnRetryLevelButtonPressed();
    ui().OnWarningAcceptButtonPressed();
    EXPECT_FALSE(ui().warningPopupScreen->Shown());
    EXPECT_TRUE(gameplay().isGameOver);
    for (platform::Button* b : {ui().retryButton, ui().changeModeButton, ui().backButton})
        EXPECT_FALSE(b->interactable);
    // The game over itself ends after 1.5 s, but the buttons stay grey longer. Checks at 4.9 and
    // 5.1 s enclose the five seconds.
    Seconds(4.9);
    EXPECT_EQ(controller().gameOverCount, 1);
    EXPECT_FALSE(ui().retryButton->interactable);
    Seconds(0.2);
    for (platform::Button* b : {ui().retryButton, ui().changeModeButton, ui().backButton})
        EXPECT_TRUE(b->interactable);
}

// The scenario and the settings screen each lock the throw with a flag of their own. The end of
// the scenario may clear just its own, or a press behind the open screen would pick up the cube.
TEST_F(GameOverTest, SettingsOpenedDuringTheScenarioKeepTheThrowLockedWhenItEnds) {
    TripTheLoseLine();
    ASSERT_TRUE(RunUntil([&] { return controller().isPlacingStartScenario; }, 2.0));
    ui().OnSettingsButtonPressed();
    ASSERT_TRUE(RunUntil([&] { return !controller().isPlacingStartScenario; }, 5.0));
    EXPECT_TRUE(controller().isSettingsPanelOn);
    // Gives the throwing cube time to be there: without it the press below would show nothing
    // about the lock.
    Seconds(0.5);
    ASSERT_NE(Throwing(), nullptr);
    Press(0.0f, 3.0f);
    EXPECT_FALSE(Throwing()->isHolding) << "the settings screen is still open";
    Release(0.0f, 3.0f);
    ui().OnCloseSettingsButtonPressed();
    // No time is let pass after closing, so the lock must open with the call itself.
    Press(0.0f, 3.0f);
    EXPECT_TRUE(Throwing()->isHolding);
}

}  // namespace
