/*
 * Follows a throwing cube from the press through its release and flight until it counts as on the
 * board and a new one takes its place. Each test begins one second into the scene, with the first
 * throwing cube kept in a member, and drives the game by pointer events and passing time. That
 * member goes on naming the thrown cube after the release, while Throwing() turns null until the
 * successor appears. Two tests raise the game over flag by hand to show that it stops both the
 * throw and the replacement. The last one repeats whole throws and compares the board list with
 * the cubes in play.
 */
#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/game_scene_fixture.h"

namespace {

using testing::Contains;

class ThrowTest : public GameSceneFixture {
  protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        Seconds(1.0);
        cube = Throwing();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use cube
        // without checking it again.
        ASSERT_NE(cube, nullptr);
    }

    /// Drags to 1.7 and lets go; returns the game time of the release frame.
    double DragAndThrow() {
        Press(0.0f, 3.0f);
        // Finger and cube do not share a scale: a finger at x 1.0 leads the cube to x 1.7, the
        // value the tests below expect.
        Move(1.0f, 3.0f);
        Seconds(0.5);  // the cube closes in on the pointer frame by frame
        Release(1.0f, 3.0f);
        return Now();
    }

    // Set once in SetUp and not moved on to later cubes; a test that needs the successor asks
    // Throwing() again.
    CubeController* cube = nullptr;
};

TEST_F(ThrowTest, ReleasingLaunchesTheCubeDownTheBoard) {
    ThrowFrom(0.0f);

    EXPECT_EQ(cube->gameObject().tag, "Throwing");
    EXPECT_FALSE(cube->isThrowing);
    EXPECT_FALSE(cube->isHolding);
    EXPECT_EQ(Throwing(), nullptr);
    // The cube joins the board list at the release, while it is still tagged "Throwing", and not
    // when it settles.
    EXPECT_THAT(controller().activeCubesList, Contains(cube));
    EXPECT_TRUE(cube->Trail()->emitting);
    EXPECT_FALSE(cube->targetLine->ActiveSelf()) << "the aiming line goes";
    platform::ExpectNear(cube->Body().Velocity(), {0, 0, 20}, 0.5f);
    EXPECT_TRUE(gameplay().spawningNewCube);
}

TEST_F(ThrowTest, AFlickThrowsFromWhereTheFingerWentNotFromWhereTheCubeHadGot) {
    // Press, one jump of the finger, release in the very next frame: the cube has covered
    // only part of the way when it is let go, and its last follow carries it the rest.
    Press(0.0f, 3.0f);
    // No time passes by hand between the move and the release, unlike in DragAndThrow(), which
    // gives the cube half a second to catch up.
    Move(1.0f, 3.0f);
    Release(1.0f, 3.0f);
    ASSERT_EQ(cube->gameObject().tag, "Throwing");
    EXPECT_LT(Position(*cube).x, 1.5f) << "still on its way at the release";
    Seconds(0.2);
    EXPECT_NEAR(Position(*cube).x, 1.7f, 0.02f);
    EXPECT_GT(Position(*cube).z, 3.0f) << "and flying down the board meanwhile";
}

TEST_F(ThrowTest, TheThrownCubeCountsAsOnTheBoardBySevenTenthsOfASecond) {
    ThrowFrom(0.0f);
    const double released = Now();
    Seconds(0.5);
    EXPECT_EQ(cube->gameObject().tag, "Throwing") << "nothing hit on an empty board";
    EXPECT_GT(Position(*cube).z, 5.0f);

    // The 0.5 s is just a limit for the wait. The real bound is the next check, at 0.7 s from the
    // release, with 1e-6 for rounding in the summed frame times.
    ASSERT_TRUE(RunUntil([&] { return cube->gameObject().CompareTag("Onboard"); }, 0.5));
    EXPECT_LE(Now() - released, 0.7 + 1e-6);
    EXPECT_FALSE(cube->Body().FreezeRotation()) << "free to tumble on the board";
    EXPECT_EQ(cube->Body().Drag(), 0.0f);
    EXPECT_FALSE(cube->Trail()->emitting);
}

TEST_F(ThrowTest, ANewThrowingCubeAppearsHalfASecondLaterWhereTheLastWasReleased) {
    const int thrownPhase = cube->phase;
    const double released = DragAndThrow();
    EXPECT_NEAR(gameplay().lastCubeThrownPos, 1.7f, 0.01f);

    ASSERT_TRUE(RunUntil([&] { return Throwing() != nullptr; }, 1.0));
    EXPECT_GE(Now() - released, 0.5 - 1e-6);
    // The cube may come up to one frame of 1/60 s after the half second, as time moves on in
    // frames.
    EXPECT_LT(Now() - released, 0.5 + 1.0 / 60.0);

    CubeController* next = Throwing();
    EXPECT_NE(next, cube);
    EXPECT_TRUE(next->isThrowing);
    EXPECT_EQ(next->gameObject().tag, "Untagged");
    EXPECT_NE(next->phase, thrownPhase) << "never the same phase twice in a row";
    EXPECT_NEAR(Position(*next).x, 1.7f, 0.01f);
    EXPECT_NEAR(Position(*next).z, 1.4f, 0.01f);
    EXPECT_TRUE(next->targetLine->ActiveSelf());
    EXPECT_FALSE(gameplay().spawningNewCube);
}

TEST_F(ThrowTest, AGameOverBeforeTheNextCubeIsDueLeavesNoThrowingCube) {
    ThrowFrom(0.0f);
    Seconds(0.3);
    // Raised 0.3 s after the throw, 0.2 s before the next cube is due. The wait then runs well
    // past that moment, and spawningNewCube still stays set because no cube arrived to clear it.
    gameplay().isGameOver = true;
    Seconds(1.0);

    EXPECT_EQ(Throwing(), nullptr);
    EXPECT_TRUE(gameplay().spawningNewCube);
    for (CubeController* c : ActiveCubes()) EXPECT_FALSE(c->isThrowing);
}

TEST_F(ThrowTest, WhileTheGameIsOverThePointerThrowsNothing) {
    gameplay().isGameOver = true;
    ThrowFrom(0.0f);
    EXPECT_TRUE(cube->isThrowing);
    EXPECT_EQ(Throwing(), cube);
    EXPECT_NE(cube->gameObject().tag, "Throwing");
}

TEST_F(ThrowTest, EveryCubeInPlayIsOnTheBoardListOrTheThrowingCube) {
    // Throws, merges and spawns must keep the board list in step with what is in play.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(RunUntil([&] { return Throwing() != nullptr; }, 1.0));
        Seconds(0.5);
        ThrowFrom(0.0f);
        Seconds(1.5);
    }
    // A copy, so that adding the throwing cube below does not change the game's own list. The
    // throwing cube is not on that list until it is released.
    std::vector<CubeController*> listed = controller().activeCubesList;
    if (Throwing()) listed.push_back(Throwing());
    // The matcher compares the counts as well, so a cube listed twice fails just like one that is
    // missing or left over.
    EXPECT_THAT(ActiveCubes(), testing::UnorderedElementsAreArray(listed));
}

}  // namespace
