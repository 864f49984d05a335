/*
 * Checks what a game without stored progress looks like as it starts: one board, and one small
 * cube that grows while it drops onto the throwing spot. The fixture has already set up the scene,
 * and a single frame is enough to finish loading, so the tests differ mainly in how much game time
 * they let pass before they look.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/game_scene_fixture.h"

namespace {

using testing::AnyOf;
using testing::ElementsAre;

using GameStartTest = GameSceneFixture;

TEST_F(GameStartTest, AnEmptyStoreGivesOneBoardAndOneThrowingCube) {
    Frames(1);
    ASSERT_TRUE(controller().GameLoaded());

    const auto boards = ActiveObjectsNamed("Platform(Clone)");
    ASSERT_EQ(boards.size(), 1u);
    EXPECT_EQ(gameplay().currentPlatform, boards[0]);
    EXPECT_EQ(boards[0]->transform().Position(), glm::vec3(0.0f, 0.97f, 7.35f));

    const std::vector<CubeController*> cubes = ActiveCubes();
    ASSERT_THAT(cubes, ElementsAre(Throwing()));
    const CubeController& cube = *cubes[0];
    EXPECT_THAT(cube.phase, AnyOf(1, 2));
    EXPECT_EQ(cube.gameObject().tag, "Untagged");
    EXPECT_TRUE(cube.isThrowing);
    EXPECT_FALSE(cube.isHolding);
    EXPECT_TRUE(cube.Body().FreezeRotation());
    EXPECT_FALSE(cube.Body().IsKinematic());
    EXPECT_FLOAT_EQ(cube.Body().Drag(), 0.06f);
    ASSERT_NE(cube.targetLine, nullptr);
    EXPECT_TRUE(cube.targetLine->ActiveInHierarchy()) << "the aiming line shows";
    EXPECT_FALSE(cube.Trail()->emitting);
    // The throwing cube is active in the scene but is not counted among the cubes on the board.
    EXPECT_TRUE(controller().activeCubesList.empty());
    EXPECT_EQ(gameplay().currentPhase, 3);
}

TEST_F(GameStartTest, TheThrowingCubeDropsOntoTheBoardAtTheThrowingSpot) {
    Seconds(1.0);
    const glm::vec3 p = Position(*Throwing());
    EXPECT_NEAR(p.x, 0.0f, 1e-3f);
    EXPECT_NEAR(p.y, 0.98f, 0.01f);
    EXPECT_NEAR(p.z, 1.4f, 1e-3f);
    EXPECT_LT(glm::length(Throwing()->Body().Velocity()), 0.05f);
}

TEST_F(GameStartTest, TheThrowingCubeGrowsToFullSizeInFourTenthsOfASecond) {
    Frames(1);
    const CubeController& cube = *Throwing();
    EXPECT_LT(Scale(cube), 0.2f) << "starts from nothing";
    Seconds(0.2);
    EXPECT_LT(Scale(cube), 1.15f);
    // One frame has already run, so it is taken off here: 1/60 + 0.2 + (0.2 - 1/60) makes exactly
    // 0.4 s.
    Seconds(0.2 - 1.0 / 60.0);
    EXPECT_FLOAT_EQ(Scale(cube), 1.15f) << "full size at 0.4 s";
    Seconds(1.0);
    EXPECT_FLOAT_EQ(Scale(cube), 1.15f);
    EXPECT_EQ(cube.gameObject().transform().LocalScale(), glm::vec3(1.15f));
}

TEST_F(GameStartTest, ItsLabelsShowItsNumber) {
    Frames(1);
    const CubeController& cube = *Throwing();
    ASSERT_EQ(cube.numberTexts.size(), 6u);
    // The expected text comes from the game's own function, so this checks that the labels agree
    // with the phase, not which digits a phase gets.
    for (const platform::TextMesh* t : cube.numberTexts)
        EXPECT_EQ(t->text, GiveEditedNumberText(cube.phase));
}

}  // namespace
