// The start-scenario table and the order in which its layouts are played.

#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/start_scenarios.h"
#include "support/game_scene_fixture.h"

namespace {

using testing::HasSubstr;

// The build supplies the directory as a macro, so the tests read the real data file.
std::vector<StartScenario> ShippedTable() {
    return LoadStartScenarios(CUBE_DATA_DIR);
}

TEST(StartScenarioTable, HoldsTheSeventeenLayouts) {
    const std::vector<StartScenario> table = ShippedTable();
    // A fatal check, because the loops below index the table up to 16.
    ASSERT_EQ(table.size(), 17u);
    // The three arrays run in parallel: entry i of each belongs to scenario i.
    const int cubes[17] = {6, 7, 6, 12, 7, 8, 8, 12, 12, 20, 27, 24, 7, 8, 30, 13, 10};
    const float settle[17] = {1.5f, 1.5f, 1.5f, 2,    1.5f, 1.5f, 1.5f, 2, 2,
                              3,    5,    5,    1.5f, 1.5f, 3,    2,    2};
    const float interval[17] = {0.25f, 0.2f, 0.2f, 0.1f,  0.25f, 0.25f, 0.25f, 0.15f, 0.15f,
                                0.1f,  0.1f, 0.1f, 0.25f, 0.25f, 0.1f,  0.15f, 0.1f};
    for (size_t i = 0; i < 17; ++i) {
        EXPECT_EQ(table[i].CubeCount(), cubes[i]) << "scenario " << i;
        EXPECT_FLOAT_EQ(table[i].settleTime, settle[i]) << "scenario " << i;
        EXPECT_FLOAT_EQ(table[i].stepInterval, interval[i]) << "scenario " << i;
    }
    // a few cubes read back exactly
    const ScenarioCube& first = table[0].steps[0][0];
    EXPECT_EQ(first.phase, 1);
    EXPECT_EQ(first.position, glm::vec3(1.76f, 13.0f, 12.0f));
    const ScenarioCube& turned = table[11].steps[9][0];
    EXPECT_EQ(turned.phase, 2);
    EXPECT_EQ(turned.position, glm::vec3(1.85f, 15.0f, 8.23f));
    EXPECT_FLOAT_EQ(turned.turn, -67.25f);
    // scenario 14: ten stacks of 1, 2, 3 from the bottom, one stack a step
    ASSERT_EQ(table[14].steps.size(), 10u);
    // The cubes of a step are listed from the bottom up, so index k has phase k + 1 and height 13
    // + 2k, which gives 13, 15 and 17.
    for (const auto& step : table[14].steps) {
        ASSERT_EQ(step.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(step[size_t(k)].phase, k + 1);
            EXPECT_EQ(step[size_t(k)].position.y, 13.0f + 2.0f * float(k));
        }
    }
}

struct BadTable {
    const char* text;
    const char* says;
};
class BadScenarioTable : public testing::TestWithParam<BadTable> {};

// A wrong table has to throw ScenarioTableError with the expected words in its message. An
// exception of another type is not caught here and fails the test.
TEST_P(BadScenarioTable, IsRefusedNamingTheLine) {
    try {
        ParseStartScenarios(GetParam().text, "table.txt");
        ADD_FAILURE() << "accepted";
    } catch (const ScenarioTableError& e) {
        EXPECT_THAT(e.what(), HasSubstr(GetParam().says));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, BadScenarioTable,
    testing::Values(
        BadTable{"scenario 0 settle 1.5 interval 0.2\nstep 1 0 13 x\n", "line 2"},
        BadTable{"# c\nscenario 1 settle 1.5 interval 0.2\n", "line 2"},
        BadTable{"scenario 0 settle 1.5 interval 0.2\nstep 0 0 13 9\n", "line 2"},
        BadTable{"scenario 0 settle 1.5 interval 0.2\n"
                 "step 1 0 13 9 + 1 1 13 9 + 1 2 13 9 + 1 -1 13 9\n",
                 "line 2"},
        BadTable{"scenario 0 settle 1.5 interval 0.2\nstep 1 0 13 9 spin 3\n", "line 2"},
        BadTable{"step 1 0 13 9\n", "line 1"},
        BadTable{"scenario 0 settle 1.5 interval 0.2\n\nscenario 1 settle 1 interval 0.1\n"
                 "step 1 0 13 9\n",
                 "line 3"},
        BadTable{"", "no scenarios"}));

TEST(StartScenarioTable, AMissingFileIsAnErrorNamingIt) {
    try {
        LoadStartScenarios("/nonexistent");
        ADD_FAILURE() << "accepted";
    } catch (const ScenarioTableError& e) {
        // The message carries the full path, made of the given directory and the file name.
        EXPECT_THAT(e.what(), HasSubstr("/nonexistent/start_scenarios.txt"));
    }
}

class ScenarioChoice : public GameSceneFixture {};

TEST_F(ScenarioChoice, SeventeenGamesPlayEveryScenarioOnceAndThenANewCycleBegins) {
    for (int round = 0; round < 3; ++round) {
        // A set drops duplicates, so 17 different values from 17 draws mean that no scenario came
        // twice in the round.
        std::set<int> seen;
        for (int game = 0; game < 17; ++game) {
            const int r = controller().ChooseRandomScenario();
            ASSERT_GE(r, 0);
            ASSERT_LT(r, 17);
            seen.insert(r);
        }
        EXPECT_EQ(seen.size(), 17u) << "round " << round;
        // The list of recent scenarios is full after each round, and the next draw starts it
        // again.
        EXPECT_EQ(controller().recentScenariosList.size(), 17u);
    }
    // One more draw shows the restart directly: the list goes from 17 entries to 1, the scenario
    // just drawn.
    controller().ChooseRandomScenario();
    EXPECT_EQ(controller().recentScenariosList.size(), 1u) << "the eighteenth starts a new cycle";
}

}  // namespace
