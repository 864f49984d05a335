// A cube that leaves the board (over a wall, off an end, out of a launch) leaves the game: it
// is no longer listed, saved, counted or kept in play; cubes on the board or flying above it
// are left alone.

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/board_text.h"
#include "support/game_scene_fixture.h"

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::Not;

struct Spot {
    const char* name;
    glm::vec3 at;        // where a cube is put, as on the first board
    bool goes;           // whether it has left the game 2.5 s later
    double listedUntil;  // how long it is still listed at least
};

std::ostream& operator<<(std::ostream& os, const Spot& s) {
    return os << s.name;
}

class OffBoardTest : public GameSceneFixture, public testing::WithParamInterface<Spot> {
  protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        Seconds(1.0);
        ASSERT_NE(Throwing(), nullptr);
    }
    bool Listed(const CubeController* c) const {
        const auto& list = controller().activeCubesList;
        return std::find(list.begin(), list.end(), c) != list.end();
    }
};

TEST_P(OffBoardTest, ACubeBesideTheBoardLeavesTheGameAndOneOnOrAboveItStays) {
    const Spot& spot = GetParam();
    CubeController& resting = PlaceBoardCube(2, {0.0f, 0.98f, 9.0f});
    CubeController& cube = PlaceBoardCube(5, spot.at);
    const std::int64_t score = controller().PlayerScore;

    Seconds(spot.listedUntil);
    EXPECT_TRUE(Listed(&cube)) << "still in play while it may come back";
    Seconds(2.5 - spot.listedUntil);
    EXPECT_EQ(Listed(&cube), !spot.goes) << "now at " << VectorToString(Position(cube));
    EXPECT_EQ(cube.gameObject().ActiveInHierarchy(), !spot.goes) << "given back to the pool";
    EXPECT_TRUE(Listed(&resting));
    EXPECT_EQ(controller().PlayerScore, score) << "a lost cube scores nothing";

    // the save holds the board's cubes alone, and the next start lays out just those
    controller().SaveTheGame();
    const std::vector<BoardEntry> saved =
        ReadBoardText(scene->Prefs().GetString("ActiveCubesList", ""));
    EXPECT_EQ(saved.size(), spot.goes ? 1u : 2u);
    EXPECT_EQ(saved.front().phase, 2);
    if (spot.goes) {
        EXPECT_THAT(platform::Log::TakeRecent(),
                    Contains(testing::HasSubstr("A 32 cube left the board at")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Spots, OffBoardTest,
    testing::Values(Spot{"BeyondTheRightWall", {4.0f, 0.98f, 8.0f}, true, 0.0},
                    Spot{"BeyondTheLeftWall", {-4.0f, 0.98f, 8.0f}, true, 0.0},
                    Spot{"BeyondTheFarWall", {0.0f, 0.98f, 16.5f}, true, 0.0},
                    Spot{"OffThePlayersEnd", {0.0f, 0.98f, -1.5f}, true, 0.0},
                    // above the barriers it may still come down on the board: it goes once it
                    // has fallen past their top, a second later
                    Spot{"HighAboveTheBarriersBesideTheBoard", {4.0f, 15.0f, 8.0f}, true, 0.5},
                    Spot{"HighAboveTheBoard", {1.0f, 20.0f, 10.0f}, false, 2.5},
                    Spot{"AgainstTheFarWall", {1.0f, 0.98f, 14.4f}, false, 2.5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OffBoardTest, ACubeFallingOffIsNotSavedEvenBeforeItIsTakenOutOfTheGame) {
    PlaceBoardCube(2, {0.0f, 0.98f, 9.0f});
    PlaceBoardCube(5, {4.0f, 0.98f, 8.0f});  // no frame has looked at it yet
    controller().SaveTheGame();
    const std::vector<BoardEntry> saved =
        ReadBoardText(scene->Prefs().GetString("ActiveCubesList", ""));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.front().phase, 2);
    EXPECT_THAT(platform::Log::TakeRecent(), Not(Contains(testing::HasSubstr("outside the board"))))
        << "the next start finds nothing to skip";
}

TEST_F(OffBoardTest, TheRescueClearsCubesOnTheBoardNotOnesThatFellOff) {
    gameplay().currentPhase = 9;  // nothing here is spared as one of the highest
    CubeController& kept = PlaceBoardCube(2, {0.0f, 0.98f, 9.0f});
    CubeController& cleared = PlaceBoardCube(3, {1.0f, 0.98f, 11.0f});
    PlaceBoardCube(4, {4.0f, 0.98f, 8.0f});  // the newest, beside the board
    Seconds(1.5);
    const std::int64_t score = controller().PlayerScore;
    gameplay().ExecuteRescue();  // two cubes left: one is cleared, the newest
    EXPECT_EQ(controller().PlayerScore, score + 3);
    EXPECT_THAT(controller().activeCubesList, ElementsAre(&kept));
    EXPECT_FALSE(cleared.gameObject().ActiveInHierarchy());
}

}  // namespace
