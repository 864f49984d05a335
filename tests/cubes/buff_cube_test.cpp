// Bomb and color cubes: taken from stock as the throwing cube, thrown, and what they do.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "services/ad_controller.h"
#include "support/game_scene_fixture.h"
#include "ui/ui_controller.h"

namespace {

// The one-second wait lets the first throwing cube land, so every test begins with a cube that can
// be pressed away or thrown.
class BuffCubeTest : public GameSceneFixture {
  protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        Seconds(1.0);
    }
    UIController& ui() const { return *UIController::Instance; }
    platform::PreferenceStore& prefs() const { return scene->Prefs(); }
    // A key with no stored count reads as 1, so a test that stores nothing can still throw one
    // buff cube and then expects 0.
    int Stock(const char* key) const { return prefs().GetInt(key, 1); }

    /// Takes a buff cube and throws it straight down the board.
    CubeController& ThrowBuff(bool bomb) {
        // The press goes through the UI's own handler, so the swap, the locked buttons and the
        // stock take part as in play. Throwing from the cube's own x keeps the path parallel to z,
        // which is why targets at x 0 get hit. Callers keep the reference after the cube has gone
        // off and ask it whether it is still active.
        bomb ? ui().OnBombCubeButtonPressed() : ui().OnColorCubeButtonPressed();
        CubeController* cube = Throwing();
        EXPECT_TRUE(cube && (bomb ? cube->isBombCube : cube->isColorCube));
        Seconds(0.5);
        ThrowFrom(Position(*cube).x);
        return *cube;
    }
};

TEST_F(BuffCubeTest, TheButtonSwapsTheThrowingCubeAndASecondPressSwapsBackForFree) {
    prefs().SetInt("BombCubeCount", 2);
    // Kept from before the press, because afterwards Throwing() returns the bomb and the numbered
    // cube could no longer be reached.
    CubeController* numbered = Throwing();
    ui().OnBombCubeButtonPressed();
    CubeController* bomb = Throwing();
    ASSERT_NE(bomb, nullptr);
    EXPECT_TRUE(bomb->isBombCube);
    EXPECT_FALSE(numbered->gameObject().ActiveSelf()) << "the numbered cube went back";
    EXPECT_TRUE(ui().bombCubeCancelImg->Shown());
    EXPECT_FALSE(ui().bombCubeButton->interactable);
    EXPECT_FALSE(ui().colorCubeButton->interactable);
    // The press disables both buttons at first. 1.1 s is long enough for the bomb button to wake,
    // while the color button must stay off as long as a bomb waits.
    Seconds(1.1);
    EXPECT_TRUE(ui().bombCubeButton->interactable) << "only this button wakes, to cancel";
    EXPECT_FALSE(ui().colorCubeButton->interactable);
    EXPECT_NEAR(Scale(*bomb), 0.596f, 1e-3f);

    ui().OnBombCubeButtonPressed();
    ASSERT_NE(Throwing(), nullptr);
    EXPECT_FALSE(Throwing()->isBombCube);
    EXPECT_FALSE(ui().bombCubeCancelImg->Shown());
    // Taking a bomb and giving it back costs nothing: 2 before the first press and still 2 here.
    EXPECT_EQ(Stock("BombCubeCount"), 2);
    Seconds(1.1);
    EXPECT_TRUE(ui().bombCubeButton->interactable);
    EXPECT_TRUE(ui().colorCubeButton->interactable);
}

// Every waiting cube aims along the ground and stops at the far wall, not past it and over
// the top bar.
TEST_F(BuffCubeTest, EveryAimLineLiesOnTheBoardUpToTheFarWall) {
    // The line's ends are offsets from the cube, so the cube's position is added before comparing.
    // With a board offset of 0 the far end must lie between z 13.5 and 15. A failed ASSERT leaves
    // only this lambda, and the test goes on to the next cube.
    auto expectOnTheBoard = [this](const char* what) {
        CubeController* cube = Throwing();
        ASSERT_NE(cube, nullptr);
        Seconds(1.0);  // it has landed and grown
        const auto* line = cube->targetLine->GetComponent<platform::LineRenderer>();
        ASSERT_NE(line, nullptr);
        const glm::vec3 at = Position(*cube);
        const float far = controller().BoardOffset() + 15.0f;
        EXPECT_LT(at.z + line->to.z, far) << what << ": the line runs past the far wall";
        EXPECT_GT(at.z + line->to.z, far - 1.5f) << what;
        for (const glm::vec3& end : {line->from, line->to})
            EXPECT_NEAR(at.y + end.y, 0.42f, 0.1f) << what << ": not on the ground";
    };
    expectOnTheBoard("numbered cube");
    ui().OnBombCubeButtonPressed();
    expectOnTheBoard("bomb cube");
    // The second press hands the bomb back. The wait covers the time both buttons stay disabled
    // after a cancel, so the color press comes once its button is awake.
    ui().OnBombCubeButtonPressed();
    Seconds(1.1);
    ui().OnColorCubeButtonPressed();
    expectOnTheBoard("color cube");
}

TEST_F(BuffCubeTest, ABombThatTouchesNothingGoesOffOneSecondAfterTheThrowFarDownTheBoard) {
    prefs().SetInt("BombCubeCount", 2);
    CubeController& bomb = ThrowBuff(true);
    EXPECT_FALSE(ui().bombCubeCancelImg->Shown());
    // The two waits bracket the one-second fuse: the bomb must still be active after 0.95 s and
    // gone by 1.05 s.
    Seconds(0.95);
    ASSERT_TRUE(bomb.gameObject().ActiveSelf()) << "the far wall is no wall for a bomb";
    // Read while the bomb is still active, so the checks below use its last place before the
    // blast.
    const glm::vec3 at = Position(bomb);
    Seconds(0.1);
    EXPECT_FALSE(bomb.gameObject().ActiveSelf());
    EXPECT_EQ(Stock("BombCubeCount"), 1);
    EXPECT_GT(at.z, 12.0f) << "down at the far end";
    EXPECT_LT(at.y, 1.5f) << "on the board, not in mid-air";
    EXPECT_EQ(ActiveObjectsNamed("BombExplosion(Clone)").size(), 1u);
}

TEST_F(BuffCubeTest, ABombOnASettledCubeTakesItOffAndCreditsIt) {
    // The target stands at x 0, in the path of a bomb thrown from the middle.
    CubeController& target = PlaceBoardCube(6, {0.0f, 0.98f, 9.0f});
    const std::int64_t before = controller().PlayerScore;
    CubeController& bomb = ThrowBuff(true);
    // Stops as soon as the bomb is gone, so the short-lived label and blast are looked for right
    // after the hit. The test fails if nothing happens within 1.5 s.
    ASSERT_TRUE(RunUntil([&] { return !bomb.gameObject().ActiveSelf(); }, 1.5));
    EXPECT_FALSE(target.gameObject().ActiveSelf());
    EXPECT_THAT(controller().activeCubesList, testing::Not(testing::Contains(&target)));
    // The score grows by the phase, 6, while the label below shows the cube's number, 2 to the
    // 6th, or 64.
    EXPECT_EQ(controller().PlayerScore, before + 6);
    EXPECT_EQ(Stock("BombCubeCount"), 0);
    const auto labels = ActiveObjectsNamed("ScoreToAdd(Clone)");
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->GetComponent<platform::TextMesh>()->text, "+64");
    EXPECT_EQ(ActiveObjectsNamed("BombExplosion(Clone)").size(), 1u);
    EXPECT_TRUE(ActiveObjectsNamed("CubeDestroy(Clone)").empty()) << "only the bomb's blast";
    EXPECT_TRUE(ui().bombCubeShowAdImg->Shown()) << "the last bomb is gone";
}

TEST_F(BuffCubeTest, AColorCubeOnASettledCubeRaisesItByOneNumberAsIfItMerged) {
    CubeController& target = PlaceBoardCube(4, {0.0f, 0.98f, 9.0f});
    const std::int64_t before = controller().PlayerScore;
    CubeController& color = ThrowBuff(false);
    ASSERT_TRUE(RunUntil([&] { return !color.gameObject().ActiveSelf(); }, 1.5));
    // The raise replaces the cube: the phase 4 target goes inactive and another object of phase 5
    // takes its place.
    EXPECT_FALSE(target.gameObject().ActiveSelf());
    const auto raised = ActiveCubesOfPhase(5);
    ASSERT_EQ(raised.size(), 1u);
    // The target rested at y 0.98, so a height above 1.5 a quarter of a second later can only come
    // from an upward launch.
    Seconds(0.25);
    EXPECT_GT(Position(*raised[0]).y, 1.5f) << "launched like a merged cube";
    // Credited by the new phase, 5, and not by the 4 that was hit. The highest phase reached
    // follows it to 5.
    EXPECT_EQ(controller().PlayerScore, before + 5);
    EXPECT_EQ(gameplay().currentPhase, 5);
    EXPECT_EQ(Stock("ColorCubeCount"), 0);
}

TEST_F(BuffCubeTest, AnEmptyStockShowsTheVideoMarkAndWithoutAdsAPressGrantsOne) {
    prefs().SetInt("ColorCubeCount", 0);
    // The count was written straight to the preferences, so the icons have to be refreshed by hand
    // before they are checked.
    ui().CheckPowerUpsIcons();
    EXPECT_TRUE(ui().colorCubeShowAdImg->Shown());
    EXPECT_FALSE(ui().colorCubeNumberText->Shown());
    CubeController* numbered = Throwing();

    ui().OnColorCubeButtonPressed();  // ads on: a video is asked for, nothing granted yet
    EXPECT_EQ(Stock("ColorCubeCount"), 0);
    // Type 0 means no buff is chosen, so the numbered cube stays in place.
    EXPECT_EQ(ui().PressedBuffButtonType(), 0);
    EXPECT_EQ(Throwing(), numbered);

    // With NoAds set the same press fills the stock from 0 to 1 at once, and the number replaces
    // the video mark. It does not also swap the cube.
    AdController::Instance->NoAds = true;
    ui().OnColorCubeButtonPressed();
    EXPECT_EQ(Stock("ColorCubeCount"), 1);
    EXPECT_EQ(ui().colorCubeNumberText->text, "1");
    EXPECT_FALSE(ui().colorCubeShowAdImg->Shown());
    EXPECT_EQ(Throwing(), numbered) << "no buff cube until the next press";
}

TEST_F(BuffCubeTest, APressWhileTheNextCubeIsOnItsWayIsIgnored) {
    ThrowFrom(0.0f);
    // Between a throw and the next spawn there is no throwing cube to swap. Both conditions are
    // asserted first so that the press surely falls into that gap.
    ASSERT_EQ(Throwing(), nullptr);
    ASSERT_TRUE(gameplay().spawningNewCube);
    ui().OnBombCubeButtonPressed();
    EXPECT_EQ(Throwing(), nullptr);
    // By now the next cube has arrived. That it is a numbered one shows the press was dropped, not
    // kept for later.
    Seconds(0.6);
    ASSERT_NE(Throwing(), nullptr);
    EXPECT_FALSE(Throwing()->isBombCube);
}

TEST_F(BuffCubeTest, TheRescueSparesTheHighestCubesAndPushesThemInstead) {
    // Sparing is measured against the highest phase reached: with 8 here, phase 7 is spared and
    // phase 3 is not.
    gameplay().currentPhase = 8;
    CubeController& high = PlaceBoardCube(7, {-1.0f, 0.98f, 9.0f});
    CubeController& low = PlaceBoardCube(3, {1.0f, 0.98f, 11.0f});
    Frames(2);
    gameplay().DestroyAndCountCube(&high, false);
    EXPECT_TRUE(high.gameObject().ActiveSelf());
    EXPECT_THAT(platform::Log::TakeRecent(), testing::Contains("Cubes phase is high"));
    gameplay().DestroyAndCountCube(&low, false);
    EXPECT_FALSE(low.gameObject().ActiveSelf());
    // Both calls have run by now, so a single puff also shows that the spared cube made none.
    EXPECT_EQ(ActiveObjectsNamed("CubeDestroy(Clone)").size(), 1u) << "the rescue's own puff";
}

TEST_F(BuffCubeTest, AWaitingBuffCubeIsNeverSavedAsTheThrowingCube) {
    SetThrowingPhase(2);
    // The first save puts a known 2 in the preferences. Without it, the last check could not tell
    // a kept value from one that was missing all along, which would read as -1.
    controller().SaveTheGame();
    ASSERT_EQ(prefs().GetInt("CurrentThrowingCube", -1), 2);
    ui().OnBombCubeButtonPressed();
    ASSERT_TRUE(Throwing()->isBombCube);
    // Saving while a bomb waits leaves the stored 2 alone, so a restart has a numbered cube to go
    // back to.
    controller().SaveTheGame();
    EXPECT_EQ(prefs().GetInt("CurrentThrowingCube", -1), 2);
}

}  // namespace
