/*
 * Drives the waiting throwing cube with presses, moves and releases, and with the aim and throw
 * key, then checks where its x ends up and whether it was thrown. Pointer positions are given in
 * world units and turned into screen points, and a press inside the throwing area picks the cube
 * up. From then on the cube moves 1.7 times as far as the pointer. It trails the pointer over
 * several frames, so tests let it settle before reading its place.
 */
#include <gtest/gtest.h>

#include "support/game_scene_fixture.h"

namespace {

/// A loaded game whose throwing cube has landed and grown, waiting for the player.
class DragTest : public GameSceneFixture {
  protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        Seconds(1.0);
        cube = Throwing();
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use
        // the cube without a null check.
        ASSERT_NE(cube, nullptr);
    }

    float X() const { return Position(*cube).x; }

    /// Holds the pointer still long enough for the cube to catch up: every held frame
    /// restarts its 0.1 s follow from where it is, so it closes in a third of the gap a frame.
    void Settle() { Seconds(0.5); }

    /// The screen point whose world y, as the game reads it, is the largest value not above
    /// `y` (float rounding may put the plain mapping a hair past it).
    glm::vec2 ScreenAtMost(float x, float y) const {
        // Lowers the screen point by 0.001 at a time until its world y is no longer above the
        // wanted one. The 1000 steps cap the nudge at one screen unit, so callers still assert
        // that the result lies close to the bound.
        glm::vec2 s = ScreenAt(x, y);
        for (int i = 0; i < 1000 && WorldAt(s).y > y; ++i) s.y -= 0.001f;
        return s;
    }
    // The mirror of ScreenAtMost: it nudges upward until the world y is no longer below the wanted
    // one.
    glm::vec2 ScreenAtLeast(float x, float y) const {
        glm::vec2 s = ScreenAt(x, y);
        for (int i = 0; i < 1000 && WorldAt(s).y < y; ++i) s.y += 0.001f;
        return s;
    }

    CubeController* cube = nullptr;
};

struct DragCase {
    float pressX, moveX, expectedX;
};
// gtest finds this by argument-dependent lookup and names a failing case with it instead of
// dumping its bytes.
void PrintTo(const DragCase& c, std::ostream* os) {
    *os << "press x " << c.pressX << ", move x " << c.moveX;
}

class DragFollow : public DragTest, public testing::WithParamInterface<DragCase> {};

TEST_P(DragFollow, TheCubeFollowsThePointerAtOnePointSevenTimesItsTravel) {
    const DragCase& c = GetParam();
    Press(c.pressX, 3.0f);
    EXPECT_TRUE(cube->isHolding);
    Move(c.moveX, 3.0f);
    Settle();
    EXPECT_NEAR(X(), c.expectedX, 0.01f);
    EXPECT_NEAR(Position(*cube).z, 1.4f, 0.01f) << "a drag moves only x";
    EXPECT_TRUE(cube->isThrowing);
}

// Only travel counts, not where the press lands: pressing at 1 and moving to 0 takes the cube to
// -1.7, and a press without a move leaves it in the middle.
INSTANTIATE_TEST_SUITE_P(Drags, DragFollow,
                         testing::Values(DragCase{0.0f, 1.0f, 1.7f}, DragCase{0.0f, -0.5f, -0.85f},
                                         DragCase{1.0f, 0.0f, -1.7f}, DragCase{-0.5f, 0.7f, 2.04f},
                                         DragCase{0.0f, 0.0f, 0.0f}));

TEST_F(DragTest, TheDragKeepsFollowingThePointerVerticallyAnywhere) {
    // Once held, the pointer's height no longer matters.
    Press(0.0f, 3.0f);
    // A press at this height would be refused, since it is above the 6.68 top bound, but a cube
    // already held goes on following: 0.6 * 1.7 = 1.02.
    Move(0.6f, 6.9f);
    Settle();
    EXPECT_NEAR(X(), 1.02f, 0.01f);
}

class PastTheWall : public DragTest, public testing::WithParamInterface<float> {};

TEST_P(PastTheWall, TheCubeStaysAndFollowsAgainAsSoonAsThePointerComesBack) {
    const float side = GetParam();
    Press(0.0f, 3.0f);
    Move(1.5f * side, 3.0f);  // would put the cube at 2.55, past the wall
    Seconds(0.2);
    EXPECT_NEAR(X(), 0.0f, 0.01f);

    // The refused move still resets the point that travel is measured from, to 1.5. Coming back by
    // 0.5 therefore gives -0.85, where measuring from the press would give 1.7.
    Move(1.0f * side, 3.0f);  // 0.5 back from where it stopped following
    // Multiplying by the side lets one comparison serve both walls. There is no settling before
    // it, because the cube has to react at once.
    EXPECT_LT(X() * side, -0.05f) << "moves in the very frame the pointer comes back";
    Settle();
    EXPECT_NEAR(X(), -0.85f * side, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Sides, PastTheWall, testing::Values(1.0f, -1.0f));

TEST_F(DragTest, AFurtherDragPastTheWallKeepsTheCubeWhereItGotTo) {
    Press(0.0f, 3.0f);
    Move(1.0f, 3.0f);
    Settle();
    ASSERT_NEAR(X(), 1.7f, 0.01f);
    Move(1.3f, 3.0f);  // 2.21: past the wall
    Settle();
    EXPECT_NEAR(X(), 1.7f, 0.01f);
    // Measured from the refused 1.3, the pointer is back by 0.1, so the cube gives up 0.17 of its
    // 1.7. Measured from the press it would go to 2.04 instead.
    Move(1.2f, 3.0f);
    Settle();
    EXPECT_NEAR(X(), 1.53f, 0.01f);
}

struct PressCase {
    float x, y;
    bool picks;
};
void PrintTo(const PressCase& c, std::ostream* os) {
    *os << "(" << c.x << ", " << c.y << ")";
}

class PressArea : public DragTest, public testing::WithParamInterface<PressCase> {};

TEST_P(PressArea, OnlyPressesInsideTheThrowingAreaPickTheCubeUp) {
    const PressCase& c = GetParam();
    Press(c.x, c.y);
    EXPECT_EQ(cube->isHolding, c.picks) << "press at (" << c.x << ", " << c.y << ")";
    // A refused press must also leave the following move without effect, so the cube either
    // travels 0.5 * 1.7 = 0.85 or stays at 0.
    Move(c.x + 0.5f, c.y);
    Settle();
    EXPECT_NEAR(X(), c.picks ? 0.85f : 0.0f, 0.01f);
}

// Besides the bottom and top bounds, the upper left corner is shut out: (-2, 6) and (-1.5, 6.3)
// are refused, while a little further right or lower is accepted. The right side has no such
// corner at (1.5, 6.5).
INSTANTIATE_TEST_SUITE_P(Presses, PressArea,
                         testing::Values(PressCase{0.0f, 0.9f, false}, PressCase{0.0f, 6.7f, false},
                                         PressCase{-2.0f, 6.0f, false},
                                         PressCase{-1.5f, 6.3f, false},
                                         PressCase{-1.3f, 6.0f, true}, PressCase{-2.0f, 5.7f, true},
                                         PressCase{0.0f, 1.05f, true},
                                         PressCase{1.5f, 6.5f, true}));

TEST_F(DragTest, APressOnTheTopBoundPicksUp) {
    // The bound itself belongs to the area. The plain mapping might round to just above 6.68 and
    // be refused, so the point is nudged to the bound or a hair below it.
    const glm::vec2 s = ScreenAtMost(0.0f, 6.68f);
    ASSERT_NEAR(WorldAt(s).y, 6.68f, 1e-4f);
    PointerAtScreen(Type::Press, s);
    EXPECT_TRUE(cube->isHolding);
}

TEST_F(DragTest, APressOnTheBottomBoundPicksUp) {
    const glm::vec2 s = ScreenAtLeast(0.0f, 1.0f);
    ASSERT_NEAR(WorldAt(s).y, 1.0f, 1e-4f);
    PointerAtScreen(Type::Press, s);
    EXPECT_TRUE(cube->isHolding);
}

TEST_F(DragTest, AReleaseOverTheCancelButtonKeepsTheCubeAndSlidesItBack) {
    Press(0.0f, 3.0f);
    Move(1.0f, 3.0f);
    Settle();
    ASSERT_NEAR(X(), 1.7f, 0.01f);
    // This move would carry the cube far past the wall, so it waits at 1.7 and the slide back
    // starts from there.
    Move(2.5f, 6.5f);
    Release(2.5f, 6.5f);

    EXPECT_FALSE(cube->isHolding);
    EXPECT_TRUE(cube->isThrowing);
    EXPECT_EQ(Throwing(), cube);
    // A throw would have changed the tag to "Throwing", cleared isThrowing and started the next
    // spawn. None of that may happen here.
    EXPECT_EQ(cube->gameObject().tag, "Untagged");
    EXPECT_FALSE(gameplay().spawningNewCube);
    EXPECT_LT(std::abs(cube->Body().Velocity().z), 0.1f) << "not thrown";
    Seconds(0.1);
    EXPECT_GT(X(), 0.0f);
    EXPECT_LT(X(), 1.7f) << "slides, does not jump";
    Seconds(0.1);
    EXPECT_NEAR(X(), 0.0f, 1e-4f) << "back in the middle within 0.2 s";

    Seconds(1.0);
    // Long enough for a next cube to have appeared had the release counted as a throw.
    EXPECT_EQ(ActiveCubes().size(), 1u);
    Press(0.0f, 3.0f);
    EXPECT_TRUE(cube->isHolding) << "can be picked up again";
}

TEST_F(DragTest, APressWhileTheSettingsPanelIsOpenIsIgnored) {
    // The flag alone locks the input; no panel has to be opened.
    controller().isSettingsPanelOn = true;
    Press(0.0f, 3.0f);
    EXPECT_FALSE(cube->isHolding);
    // The rest of a refused gesture must do nothing either: the move may not drag the cube, nor
    // the release throw it.
    Move(1.0f, 3.0f);
    Release(1.0f, 3.0f);
    Seconds(0.2);
    EXPECT_NEAR(X(), 0.0f, 0.01f);
    EXPECT_TRUE(cube->isThrowing) << "not thrown";

    controller().isSettingsPanelOn = false;
    Press(0.0f, 3.0f);
    EXPECT_TRUE(cube->isHolding);
}

}  // namespace

namespace {

// The keyboard and a game controller: the aim slides the waiting cube, the throw key throws.
TEST_F(DragTest, TheAimSlidesTheCubeWithinTheLimitAndTheThrowKeyThrowsFromThere) {
    scene->input.SetAim(1.0f);
    // At about 4 units a second a quarter of a second gives about 1, in the middle of the range
    // allowed below.
    Seconds(0.25);
    const float after = X();
    EXPECT_GT(after, 0.6f) << "a held key moves the cube about 4 m a second";
    EXPECT_LT(after, 1.4f);
    // Two more seconds would carry the cube far beyond the board, so stopping at 2.06 shows the
    // clamp.
    Seconds(2.0);
    EXPECT_NEAR(X(), 2.06f, 0.01f) << "never past the main board's limit";
    scene->input.SetAim(-0.5f);
    Seconds(0.5);
    EXPECT_LT(X(), 2.06f - 0.6f) << "half a lean, half the speed";
    scene->input.SetAim(0.0f);
    Settle();
    // Read only after the cube has come to rest, so that any later difference would be drift.
    const float from = X();
    Settle();
    EXPECT_FLOAT_EQ(X(), from) << "at rest the cube stays";

    scene->input.Queue(platform::Input::EventType::Throw);
    // One frame is enough to handle the queued throw, which leaves from where the aim stopped and
    // not from the middle.
    Frames(1);
    EXPECT_FALSE(cube->isThrowing);
    EXPECT_EQ(cube->gameObject().tag, "Throwing");
    EXPECT_FLOAT_EQ(gameplay().lastCubeThrownPos, from);
    Seconds(0.6);
    ASSERT_NE(Throwing(), nullptr);
    EXPECT_NEAR(Position(*Throwing()).x, from, 0.01f) << "the next cube waits where it went";
}

TEST_F(DragTest, TheAimAndTheThrowKeyWaitWhileInputIsLocked) {
    controller().isSettingsPanelOn = true;
    scene->input.SetAim(1.0f);
    // Both inputs are given during the lock, and half a second passes so that a merely delayed
    // slide or throw would show too.
    scene->input.Queue(platform::Input::EventType::Throw);
    Seconds(0.5);
    EXPECT_FLOAT_EQ(X(), 0.0f);
    EXPECT_TRUE(cube->isThrowing);
}

}  // namespace
