// Start scenarios dropping in: exactly the table's cubes, and the throw locked while they do.

#include <algorithm>

#include <gtest/gtest.h>

#include "support/game_scene_fixture.h"
#include "ui/ui_controller.h"

namespace {

// Every scenario from 0 to 16 is started straight through the SpawnGameStartCubes coroutine and
// held against its own table in startScenarios. The coroutine appends to activeCubesList step by
// step, and isPlacingStartScenario stays true until the placement time is over, so the tests
// follow the list for the cubes and the flag for the lock. Simulated time moves only through
// Seconds, Frames and RunUntil. A second fixture starts the scene with a layout already dropping,
// to see what a restart does to a placement that is still under way.
class StartScenarioTest : public GameSceneFixture, public testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        Seconds(0.5);  // an empty board and its throwing cube
    }
    /// The board of the third game: z counts from the offset 106, where its ground now lies.
    void OnTheThirdBoard() {
        // Each game over moves the board 53 on, so a count of 2 means 2 * 53 = 106. The platform
        // has to be moved by the same amount, or the cubes would drop where no ground lies.
        controller().gameOverCount = 2;
        gameplay().currentPlatform->transform().SetPosition(kFirstBoardPosition +
                                                            glm::vec3(0.0f, 0.0f, 106.0f));
    }
};

TEST_P(StartScenarioTest, PlacesExactlyItsCubesAndUnlocksTheThrowWhenDone) {
    const int type = GetParam();
    OnTheThirdBoard();
    const StartScenario& scenario = controller().startScenarios[size_t(type)];
    const double start = Now();
    controller().StartCoroutine(gameplay().SpawnGameStartCubes(type));
    EXPECT_TRUE(controller().isPlacingStartScenario);

    // every cube of the table, spawned in order, with its phase, place and turn
    std::vector<ScenarioCube> expected;
    for (const auto& step : scenario.steps)
        expected.insert(expected.end(), step.begin(), step.end());
    // A reference to the live list: it shows the first step here and all the cubes after the wait,
    // without being fetched again.
    const std::vector<CubeController*>& placed = controller().activeCubesList;
    ASSERT_EQ(placed.size(), scenario.steps[0].size()) << "the first step at once";

    ASSERT_TRUE(RunUntil([&] { return !controller().isPlacingStartScenario; }, 10.0));
    // The last step drops after (steps - 1) intervals and the lock holds 0.6 s longer. In scenario
    // 0 the last cube comes at 1.25 s, so the throw is free at 1.85 s.
    EXPECT_NEAR(Now() - start, scenario.PlacementTime(), 0.02);
    EXPECT_NEAR(scenario.PlacementTime(),
                double(scenario.steps.size() - 1) * scenario.stepInterval + 0.6, 1e-4);
    ASSERT_EQ(placed.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(placed[i]->phase, expected[i].phase) << "cube " << i;
    Press(0.0f, 3.0f);
    EXPECT_TRUE(Throwing()->isHolding) << "the throw is free again";
}

INSTANTIATE_TEST_SUITE_P(AllScenarios, StartScenarioTest, testing::Range(0, 17));

TEST_F(StartScenarioTest, EachCubeStartsAtItsPlaceAboveTheBoardWithItsTurn) {
    OnTheThirdBoard();
    std::vector<CubeController*>& placed = controller().activeCubesList;
    for (int type = 0; type < 17; ++type) {
        const StartScenario& scenario = controller().startScenarios[size_t(type)];
        // Index of the current step's first cube in the list, which holds the cubes of all steps
        // so far.
        size_t before = 0;
        controller().StartCoroutine(gameplay().SpawnGameStartCubes(type));
        for (size_t s = 0; s < scenario.steps.size(); ++s) {
            const auto& step = scenario.steps[s];
            // look at each step in the frame it drops in, before its cubes have fallen far
            ASSERT_TRUE(RunUntil([&] { return placed.size() == before + step.size(); },
                                 scenario.stepInterval + 0.1))
                << "scenario " << type << " step " << s;
            for (size_t k = 0; k < step.size(); ++k) {
                const CubeController& c = *controller().activeCubesList[before + k];
                const glm::vec3 p = Position(c);
                EXPECT_NEAR(p.x, step[k].position.x, 1e-3f) << type << "/" << s;
                EXPECT_NEAR(p.z, 106.0f + step[k].position.z, 1e-3f) << type << "/" << s;
                // Height gets a wide tolerance because the cube is already falling when it is
                // looked at; x and z do not change in a fall.
                EXPECT_NEAR(p.y, step[k].position.y, 0.3f) << type << "/" << s;
                const float turn = c.transform().EulerAngles().y;
                // Turns a full circle apart count as equal: 90 read back for -270 gives 90 + 270 +
                // 720 = 1080, remainder 0. The 720 keeps the dividend positive, since fmod takes
                // over its sign.
                EXPECT_NEAR(std::fmod(turn - step[k].turn + 720.0f, 360.0f), 0.0f, 0.05f)
                    << type << "/" << s;
                EXPECT_EQ(c.phase, step[k].phase);
            }
            before += step.size();
        }
        ASSERT_TRUE(RunUntil([&] { return !controller().isPlacingStartScenario; }, 1.0));
        for (CubeController* c : placed) ObjectPoolManager::ReturnObjectToPool(c->gameObject());
        // This is the controller's own list, and the next scenario counts from zero again, so
        // leftovers would spoil its first size check.
        placed.clear();
    }
}

TEST_F(StartScenarioTest, ScenarioZeroUnlocksAfterOnePointEightFiveAndItsLastCubeSettlesLater) {
    const double start = Now();
    controller().StartCoroutine(gameplay().SpawnGameStartCubes(0));
    ASSERT_TRUE(RunUntil([&] { return controller().activeCubesList.size() == 6; }, 3.0));
    const double lastSpawn = Now() - start;
    EXPECT_NEAR(lastSpawn, 1.25, 0.02);
    CubeController& last = *controller().activeCubesList.back();
    ASSERT_TRUE(RunUntil([&] { return !controller().isPlacingStartScenario; }, 3.0));
    EXPECT_NEAR(Now() - start, 1.85, 0.02);
    // Unlocking and settling are separate: the throw is free at 1.85 s, the last cube is tagged
    // only at 2.75 s.
    EXPECT_FALSE(last.gameObject().CompareTag("Onboard"));
    ASSERT_TRUE(RunUntil([&] { return last.gameObject().CompareTag("Onboard"); }, 3.0));
    EXPECT_NEAR(Now() - start, 1.25 + 1.5, 0.03);
}

// The first start of an installation, its layout dropping in.
class FirstLayoutTest : public GameSceneFixture {
  protected:
    void SetUp() override {
        // Both fields have to be set before the base SetUp, which builds the scene from them.
        startOnEmptyBoard = false;
        seed = 38;  // a layout of 24 cubes that takes 2.9 s to drop in
        GameSceneFixture::SetUp();
        Frames(1);
    }
    size_t CubesIn(int type) const {
        size_t n = 0;
        for (const auto& step : controller().startScenarios[size_t(type)].steps) n += step.size();
        return n;
    }
};

TEST_F(FirstLayoutTest, ARestartWhileItDropsInLeavesOnlyTheNextLayoutOnTheNewBoard) {
    ASSERT_TRUE(controller().isPlacingStartScenario);
    Seconds(0.3);
    // Only 0.3 s of the 2.9 s have passed, so the old placement still has steps to drop. If it ran
    // on, its cubes would land among the new ones and its end would free the throw at the wrong
    // time.
    UIController::Instance->OnRetryLevel();
    ASSERT_TRUE(RunUntil([&] { return !gameplay().isGameOver; }, 2.0));
    ASSERT_EQ(controller().recentScenariosList.size(), 2u);
    // Entry 0 is the layout that was interrupted, entry 1 the one chosen for the restart.
    const int next = controller().recentScenariosList[1];
    const double start = Now();
    ASSERT_TRUE(RunUntil([&] { return !controller().isPlacingStartScenario; }, 5.0));
    EXPECT_NEAR(Now() - start, controller().startScenarios[size_t(next)].PlacementTime(), 0.05)
        << "the throw waits for the new layout, not the old one";
    Seconds(1.0);
    EXPECT_EQ(controller().activeCubesList.size(), CubesIn(next));
    for (CubeController* c : ActiveCubes()) {
        if (c == Throwing()) continue;
        const float z = Position(*c).z;
        // One game over puts the new board's start at 53. A cube left on the old board, say at z
        // 9, falls outside the range.
        EXPECT_TRUE(z > 53.0f - 0.3f && z < 53.0f + 15.0f) << "a cube off the new board at z " << z;
    }
}

}  // namespace
