// The alternate mode: a second board one ahead, its own game towards a target, entered, left,
// won and lost while the main game waits intact.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/game_scene_fixture.h"
#include "ui/ui_controller.h"

namespace {

// The z of a board at offset 0. Boards lie 53 apart, so the next two are at 60.35 and 113.35.
constexpr float kFirstBoardZ = 7.35f;

// Enter() and Leave() press the same button and then wait 3 s, so that the glide and the 2.7 s
// lock are over before a test goes on. Tests that look at the change itself press the button
// directly.
class AlternateModeTest : public GameSceneFixture {
  protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        Seconds(1.0);
    }
    UIController& ui() const { return *UIController::Instance; }
    // Kept apart from Throwing(), which still gives the main board's cube while the alternate mode
    // is on.
    CubeController* AltThrowing() const { return gameplay().altModeCurrentCube; }

    void Enter() {
        ui().OnChangeModeButtonPressed();
        // A failed ASSERT returns from this helper alone; the calling test carries on after it.
        ASSERT_TRUE(gameplay().isAlternateMode);
        Seconds(3.0);  // the glide, the new throwing cube and the 2.7 s lock
    }
    void Leave() {
        ui().OnChangeModeButtonPressed();
        ASSERT_FALSE(gameplay().isAlternateMode);
        Seconds(3.0);
    }
};

TEST_F(AlternateModeTest, TheFirstEntryBuildsTheBoardAheadAndLocksTheThrowWhileItGlides) {
    ui().OnChangeModeButtonPressed();
    EXPECT_TRUE(gameplay().isModChanging);
    // The count rises although no game was lost, because it places the board in play: 1 means an
    // offset of 53. Leaving the mode takes it back to 0.
    EXPECT_EQ(controller().gameOverCount, 1);
    ASSERT_NE(gameplay().altModeCurrentPlatform, nullptr);
    // The alternate board lies 0.71 higher than the main one, which is why cubes are placed at y
    // 1.69 on it and at 0.98 on the main board.
    platform::ExpectNear(gameplay().altModeCurrentPlatform->transform().Position(),
                         {0.0f, 0.97f + 0.71f, kFirstBoardZ + 53.0f}, 1e-4f);
    EXPECT_TRUE(ui().alternateModeUI->Shown());
    EXPECT_FALSE(ui().mainUI->Shown());
    EXPECT_EQ(ui().scoreText->text, "0");
    EXPECT_EQ(ui().targetScoreText->text, "Target: 1000");
    EXPECT_FALSE(Throwing()->isThrowing) << "the main cube waits";

    Seconds(1.6);
    ASSERT_NE(AltThrowing(), nullptr);
    EXPECT_LE(AltThrowing()->phase, 2);
    // The throwing cube stands 1.4 beyond the board's offset, as on the main board, and the camera
    // 2.2 before it: 54.4 and 50.8 here.
    EXPECT_NEAR(Position(*AltThrowing()).z, 53.0f + 1.4f, 0.05f);
    EXPECT_NEAR(scene->mainCamera->transform().Position().z, 53.0f - 2.2f, 0.01f);
    // At 1.6 s the cube is there and the camera has arrived, yet the lock still holds, so the
    // press has to fail for the lock and not for want of a cube.
    Press(0.0f, 3.0f);
    EXPECT_FALSE(AltThrowing()->isHolding) << "locked for 2.7 s";
    Release(0.0f, 3.0f);
    // Brings the time since the button to at least 2.8 s, just past the 2.7 s lock.
    Seconds(1.2);
    EXPECT_FALSE(gameplay().isModChanging);
    Press(0.0f, 3.0f);
    EXPECT_TRUE(AltThrowing()->isHolding);
}

TEST_F(AlternateModeTest, LeavingAndComingBackKeepsBothGamesWhereTheyWere) {
    CubeController& mainCube = PlaceBoardCube(4, {1.0f, 0.98f, 10.0f});
    Seconds(1.0);
    const glm::vec3 mainAt = Position(mainCube);
    Enter();
    // Spawned through gameplay because PlaceBoardCube puts its cubes on the main list. The z of 64
    // is 11 beyond the alternate board's offset of 53.
    CubeController& altCube =
        gameplay().SpawnNewCube(5, false, {-1.0f, 1.69f, 64.0f}, glm::vec3(0), true, false, 1.5f);
    Seconds(1.0);
    const glm::vec3 altAt = Position(altCube);
    CubeController* altThrowing = AltThrowing();

    Leave();
    EXPECT_EQ(controller().gameOverCount, 0);
    EXPECT_TRUE(Throwing()->isThrowing);
    EXPECT_EQ(mainCube.gameObject().tag, "Onboard");
    // The tag is what takes a cube out of play: the cubes of the board left behind lose "Onboard"
    // and get it back on return, without moving.
    EXPECT_EQ(altCube.gameObject().tag, "Untagged") << "the board left behind rests";
    platform::ExpectNear(Position(mainCube), mainAt, 0.02f);

    Enter();
    // The same object has to come back, not a new cube that happens to stand in the same place.
    EXPECT_EQ(AltThrowing(), altThrowing);
    EXPECT_TRUE(AltThrowing()->isThrowing);
    EXPECT_EQ(altCube.gameObject().tag, "Onboard");
    EXPECT_EQ(mainCube.gameObject().tag, "Untagged");
    platform::ExpectNear(Position(altCube), altAt, 0.02f);
}

TEST_F(AlternateModeTest, OnlyAScoreAboveTheTargetWinsAndTheWinGrantsTwoOfEachBuff) {
    Enter();
    // Lands exactly on the target of 1000. The half second is longer than the 0.3 s delay of a
    // win, so a win wrongly started here would show.
    controller().IncreaseScore(1000, true);
    Seconds(0.5);
    EXPECT_FALSE(ui().winScreen->Shown()) << "equal to the target is not above it";
    // a main-mode best earlier in the run must not keep the win away
    controller().playIncreaseSoundOnce = true;
    controller().IncreaseScore(1, true);
    // 0.25 s and then 0.1 s more put the win screen between 0.25 and 0.35 s after the point,
    // around the expected 0.3 s.
    Seconds(0.25);
    EXPECT_FALSE(ui().winScreen->Shown());
    Seconds(0.1);
    ASSERT_TRUE(ui().winScreen->Shown()) << "0.3 s after the point above";
    EXPECT_EQ(scene->time.timeScale, 0.0f);
    EXPECT_TRUE(controller().isNewCubePanelOn);
    EXPECT_EQ(ui().winScreenTargetScoreTxt->text, "1000");
    // The score still counts while the win screen is up and time stands still: 1000 + 1 + 5 =
    // 1006.
    controller().IncreaseScore(5, true);
    EXPECT_EQ(controller().PlayerAltModScore, 1006);

    ui().OnWinScreenGetButtonPressed();
    EXPECT_FALSE(ui().winScreen->Shown());
    // The default of -1 makes a key that was not written fail. A count of 3 after a grant of two
    // means that one was held before.
    EXPECT_EQ(scene->Prefs().GetInt("ColorCubeCount", -1), 3);
    EXPECT_EQ(scene->Prefs().GetInt("BombCubeCount", -1), 3);
    EXPECT_FALSE(gameplay().isAlternateMode);
    Seconds(1.8);
    EXPECT_EQ(gameplay().altModeCurrentPlatform, nullptr) << "the won board is gone";
    EXPECT_EQ(controller().PlayerAltModScore, 0);
    EXPECT_FALSE(scene->Prefs().HasKey("AltModeActiveCubesList"));
    EXPECT_NEAR(scene->mainCamera->transform().Position().z, -2.2f, 0.01f);
    // With the 1.8 s above this makes 3.3 s, more than the 3 s that Leave() allows for a switch,
    // so the next Enter() meets no change under way.
    Seconds(1.5);
    Enter();
    EXPECT_TRUE(controller().altModeActiveCubesList.empty()) << "a fresh alternate game";
    EXPECT_EQ(ui().scoreText->text, "0");
}

TEST_F(AlternateModeTest, LosingLaysAFreshBoardFurtherOnAndTheMainBoardMovesAlong) {
    CubeController& mainCube = PlaceBoardCube(4, {1.0f, 0.98f, 10.0f});
    Seconds(1.0);
    const float mainZ = Position(mainCube).z;
    Enter();
    controller().IncreaseScore(30, true);
    platform::GameObject* oldAltBoard = gameplay().altModeCurrentPlatform;
    CubeController& tripper = PlaceBoardCube(9, {-1.5f, 1.69f, 53.0f + 3.6f});
    // PlaceBoardCube has just added the cube to the end of the main list. It is moved to the
    // alternate list by hand, before another cube can be added, and its isAltMode flag is set to
    // match.
    controller().activeCubesList.pop_back();
    controller().altModeActiveCubesList.push_back(&tripper);
    tripper.isAltMode = true;
    Frames(1);
    Press(0.0f, 0.5f);
    tripper.Body().SetVelocity({0.0f, 0.0f, -3.0f});
    // The free rescue has not been marked as used here, unlike in the main board's tests: on the
    // alternate board the trip ends the game all the same.
    ASSERT_TRUE(RunUntil([&] { return gameplay().isGameOver; }, 1.0));
    Release(0.0f, 0.5f);
    EXPECT_FALSE(ui().rescueScreen->Shown()) << "no rescue on the alternate board";
    EXPECT_EQ(controller().PlayerAltModScore, 0);
    // One for entering the mode and one for the loss. The fresh board therefore lies at 2 * 53 =
    // 106, and the main board moves from 0 to 53 to stay one behind it.
    EXPECT_EQ(controller().gameOverCount, 2);

    ASSERT_TRUE(RunUntil([&] { return !gameplay().isGameOver; }, 2.0));
    EXPECT_TRUE(gameplay().isAlternateMode);
    ASSERT_NE(gameplay().altModeCurrentPlatform, nullptr);
    EXPECT_NE(gameplay().altModeCurrentPlatform, oldAltBoard);
    EXPECT_NEAR(gameplay().altModeCurrentPlatform->transform().Position().z, kFirstBoardZ + 106.0f,
                1e-3f);
    EXPECT_NEAR(gameplay().currentPlatform->transform().Position().z, kFirstBoardZ + 53.0f, 1e-3f);
    EXPECT_EQ(AltThrowing(), nullptr);
    Seconds(0.6);
    // The cubes have to move by the same 53 as their board, or the main game would come back to an
    // empty board.
    EXPECT_NEAR(Position(mainCube).z, mainZ + 53.0f, 0.05f) << "the main cubes came along";
    ASSERT_NE(AltThrowing(), nullptr) << "a new throwing cube 0.5 s after";
    EXPECT_NEAR(Position(*AltThrowing()).z, 106.0f + 1.4f, 0.05f);
}

TEST_F(AlternateModeTest, NoSwitchWhileALayoutDropsInOrAGameEnds) {
    controller().isPlacingStartScenario = true;
    ui().OnChangeModeButtonPressed();
    EXPECT_FALSE(gameplay().isAlternateMode);
    // Each reason is raised alone, so that each refusal is shown to come from its own flag.
    controller().isPlacingStartScenario = false;
    gameplay().isGameOver = true;
    ui().OnChangeModeButtonPressed();
    EXPECT_FALSE(gameplay().isAlternateMode);
    gameplay().isGameOver = false;
    CubeController& mainCube = PlaceBoardCube(4, {1.0f, 0.98f, 10.0f});
    Seconds(0.2);
    ui().OnChangeModeButtonPressed();
    EXPECT_TRUE(gameplay().isAlternateMode);
    EXPECT_EQ(mainCube.gameObject().tag, "Untagged") << "out of play at once, not 0.7 s later";
}

TEST_F(AlternateModeTest, AnEmptiedAlternateBoardStaysEmptyNextTime) {
    Enter();
    // Plants a stored cube while the alternate list in play is empty. Leaving must write the list
    // even then, or the planted cube would stay in the preferences.
    scene->Prefs().SetString("AltModeActiveCubesList", "3?(0.00, 1.69, 9.00)?(0.00, 0.00, 0.00)");
    Leave();
    // The default "?" tells a missing key from one that holds an empty list.
    EXPECT_EQ(scene->Prefs().GetString("AltModeActiveCubesList", "?"), "");
    Enter();
    EXPECT_TRUE(controller().altModeActiveCubesList.empty());
}

}  // namespace
