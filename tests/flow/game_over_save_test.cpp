// Leaving the app in the middle of a game over: the next start is a sound game.

#include <gtest/gtest.h>

#include "support/game_scene_fixture.h"
#include "support/temp_dir.h"

namespace {

class GameOverSaveTest : public GameSceneFixture, public testing::WithParamInterface<double> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.Made());
        Store()->SetString("ActiveCubesList", "");
        Build(Store());
        Seconds(1.0);
    }
    std::unique_ptr<platform::PreferenceStore> Store() const {
        return std::make_unique<platform::PreferenceStore>(dir.File("prefs.sqlite"));
    }
    TempDir dir;
};

TEST_P(GameOverSaveTest, AQuitDuringTheSequenceLeavesNoCubeOffTheBoardAndTheScoreAtZero) {
    // a game with a board worth keeping, already stored once
    for (float x : {-1.6f, 0.0f, 1.6f}) PlaceBoardCube(5, {x, 0.98f, 9.0f});
    controller().PlayerScore = 300;
    controller().PlayerBestScore = 250;
    scene->Prefs().SetString("PlayerBestScore", "250");
    Seconds(0.5);
    scene->NotifyFocus(false);

    CubeController& cube = PlaceBoardCube(9, {-1.5f, 0.98f, 3.6f});
    Frames(1);
    // a finger held below the throwing area keeps the lose band from pushing it back out
    Press(0.0f, 0.5f);
    gameplay().TotalFreeRescueDone = 1;  // the rescue was taken: this trip ends the game
    cube.Body().SetVelocity({0.0f, 0.0f, -3.0f});
    ASSERT_TRUE(RunUntil([&] { return gameplay().isGameOver; }, 1.0));
    Release(0.0f, 0.5f);
    Seconds(GetParam());
    scene->NotifyQuit();

    Build(Store());
    Seconds(3.0);
    EXPECT_EQ(controller().PlayerScore, 0);
    EXPECT_EQ(controller().PlayerBestScore, 300);
    EXPECT_EQ(controller().gameOverCount, 0);
    ASSERT_FALSE(ActiveCubes().empty());
    for (CubeController* c : ActiveCubes()) {
        const glm::vec3 p = Position(*c);
        EXPECT_TRUE(std::abs(p.x) < 2.7f && p.z > -0.3f && p.z < 15.0f && p.y > 0.4f)
            << "a cube off the board at " << platform::VecText(p);
        EXPECT_NE(c->phase, 5) << "a cube of the lost game came back";
    }
}

INSTANTIATE_TEST_SUITE_P(SecondsAfterTheTrip, GameOverSaveTest, testing::Values(0.1, 1.0, 1.6),
                         [](const auto& info) {
                             return "at_" + std::to_string(int(info.param * 10)) + "_tenths";
                         });

}  // namespace
