/*
 * Plays the game scene on a preference file in a temporary directory and checks what gets stored
 * and what the next start makes of it. A test either writes values through Store() and calls
 * Restart(), or plays, triggers a save by quitting, losing focus, pausing, merging or losing, and
 * reads the result. Loading happens in the first frame, so a test must advance the scene after
 * Restart() before it looks at the board. File() flushes the running game's store before opening
 * the file a second time.
 */
#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/board_text.h"
#include "core/save_controller.h"
#include "support/game_scene_fixture.h"
#include "support/temp_dir.h"

namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::SizeIs;

/// A game whose store lives in a data directory, so that a second start reads what the
/// first one stored.
class SaveTest : public GameSceneFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.Made());
        // The temporary store is destroyed at the end of this statement, before Restart() opens
        // the same file. A missing key would not do here, since the start would then drop a
        // layout.
        Store()->SetString("ActiveCubesList", "");  // a stored empty board: no start scenario
        Restart();
    }

    std::unique_ptr<platform::PreferenceStore> Store() const {
        return std::make_unique<platform::PreferenceStore>(dir.File("prefs.sqlite"));
    }
    // Drops only the log lines of building the scene. Messages about damaged values come with the
    // first frame and are still there for the test.
    void Restart() {
        Build(Store());
        platform::Log::TakeRecent();
    }

    // Gives the first cube of that phase, or null if there is none, so tests need not rely on the
    // order of the list.
    static CubeController* WithPhase(const std::vector<CubeController*>& cubes, int phase) {
        auto it = std::find_if(cubes.begin(), cubes.end(),
                               [&](const CubeController* c) { return c->phase == phase; });
        return it == cubes.end() ? nullptr : *it;
    }

    /// The store file as it stands, as the start after a kill would read it.
    std::unique_ptr<platform::PreferenceStore> File() const {
        // Without the flush the second store could miss values the running game has set but not
        // yet written. An ASSERT cannot be used, as it needs a function returning void.
        EXPECT_TRUE(scene->Prefs().Flush());
        return Store();
    }

    TempDir dir;
};

TEST_F(SaveTest, TheBoardStoredOnQuitIsRestoredOnTheNextStart) {
    Seconds(1.0);
    PlaceBoardCube(3, {1.0f, 0.98f, 8.0f});
    PlaceBoardCube(5, {-1.0f, 0.98f, 11.0f});
    Seconds(1.5);
    // Taken before the quit, because the restart replaces the scene this cube belongs to.
    const int throwingPhase = Throwing()->phase;

    scene->NotifyQuit();
    EXPECT_THAT(platform::Log::TakeRecent(), Contains("Saving the Game"));
    EXPECT_EQ(scene->Prefs().GetInt("CurrentThrowingCube", -1), throwingPhase);
    // Still the starting phase, although a phase 5 cube lies on the board: placing cubes by hand
    // does not raise it.
    EXPECT_EQ(scene->Prefs().GetInt("CurrentPhase", -1), 3);
    const std::vector<BoardEntry> stored =
        ReadBoardText(scene->Prefs().GetString("ActiveCubesList", ""));
    ASSERT_THAT(stored, SizeIs(2));

    Restart();
    Seconds(0.5);
    const std::vector<CubeController*>& board = controller().activeCubesList;
    ASSERT_THAT(board, SizeIs(2));
    CubeController* three = WithPhase(board, 3);
    CubeController* five = WithPhase(board, 5);
    ASSERT_NE(three, nullptr);
    ASSERT_NE(five, nullptr);
    // The tolerance leaves room for the two stored decimals and a little movement during the half
    // second of play.
    platform::ExpectNear(Position(*three), {1.0f, 0.98f, 8.0f}, 0.03f);
    platform::ExpectNear(Position(*five), {-1.0f, 0.98f, 11.0f}, 0.03f);
    EXPECT_EQ(three->gameObject().tag, "Onboard");
    // The number on a cube is two to the power of its phase: 2^5 = 32.
    EXPECT_EQ(five->numberTexts.front()->text, "32");
    ASSERT_NE(Throwing(), nullptr);
    EXPECT_EQ(Throwing()->phase, throwingPhase);
}

TEST_F(SaveTest, ADamagedStoredCubeIsSkippedAndTheRestRestored) {
    {
        // The block closes this store before Restart() opens the file again.
        auto store = Store();
        store->SetString("ActiveCubesList",
                         "3?(0.52, 0.98, 9.41)?(0.00, 90.00, 0.00)!3?(oops)?(0, 0, 0)"
                         "!5?(-1.20, 0.98, 11.00)?(359.99, 0.00, 0.00)");
    }
    Restart();
    Frames(1);
    const std::vector<std::string> log = platform::Log::TakeRecent();
    EXPECT_THAT(log, Contains(HasSubstr("Skipping damaged board entry")));
    const std::vector<CubeController*>& board = controller().activeCubesList;
    ASSERT_THAT(board, SizeIs(2));
    EXPECT_NE(WithPhase(board, 3), nullptr);
    EXPECT_NE(WithPhase(board, 5), nullptr);
    EXPECT_NEAR(WithPhase(board, 3)->gameObject().transform().EulerAngles().y, 90.0f, 0.01f);
}

TEST_F(SaveTest, LeavingBeforeTheGameHasLoadedStoresNothing) {
    scene->NotifyQuit();  // before the first frame: the game has not loaded yet
    // A save at this point would put the values of a game not yet loaded over the stored ones.
    EXPECT_FALSE(scene->Prefs().HasKey("CurrentPhase"));
    EXPECT_FALSE(scene->Prefs().HasKey("CurrentThrowingCube"));
}

TEST_F(SaveTest, LosingFocusOrPausingSavesTooButAnEmptyBoardKeepsTheStoredList) {
    Seconds(1.0);
    // The board in play is empty, so this text can only survive if the save leaves the key alone.
    scene->Prefs().SetString("ActiveCubesList", "4?(0.00, 0.98, 8.00)?(0.00, 0.00, 0.00)");
    scene->NotifyFocus(false);
    EXPECT_THAT(platform::Log::TakeRecent(), Contains("Saving the Game"));
    EXPECT_FALSE(SaveController::Instance->saveInProgress);
    EXPECT_EQ(scene->Prefs().GetString("ActiveCubesList", ""),
              "4?(0.00, 0.98, 8.00)?(0.00, 0.00, 0.00)");

    scene->NotifyPause(true);
    EXPECT_THAT(platform::Log::TakeRecent(), Contains("Saving the Game"));
    scene->NotifyFocus(true);  // coming back stores nothing
    EXPECT_THAT(platform::Log::TakeRecent(), testing::Not(Contains("Saving the Game")));
}

TEST_F(SaveTest, AStoredBoardLargerThanABoardHoldsIsCutAndStoredCutOnLeaving) {
    std::string text;
    for (int i = 0; i < 5000; ++i) {
        // The layer wraps after three, so the highest cube lies at 0.98 + 2 * 1.16 = 3.30. All
        // 5000 are within the board and only the count limits them.
        const glm::vec3 at{-1.85f + 1.23f * float(i % 4), 0.98f + 1.16f * float(i / 52 % 3),
                           2.0f + 1.0f * float(i / 4 % 13)};
        // Phases repeat every 50 cubes, and the cubes sharing one lie apart. Cubes 0 and 50 are at
        // z 2 and z 14, for example, so the kept ones do not merge.
        text += (i ? "!" : "") + std::to_string(20 + i % 50) + "?" + VectorToString(at) +
                "?(0.00, 0.00, 0.00)";
    }
    Store()->SetString("ActiveCubesList", text);
    Restart();
    Frames(1);
    EXPECT_THAT(controller().activeCubesList, SizeIs(kMaxBoardCubes));
    scene->NotifyQuit();
    EXPECT_THAT(ReadBoardText(File()->GetString("ActiveCubesList")), SizeIs(kMaxBoardCubes));
}

TEST_F(SaveTest, AMergeStoresTheBoardWithTheScoreAndPhaseItMade) {
    Seconds(1.0);
    // The centres are 1.14 apart, just under the scale of 1.15, so the two meet and merge without
    // a throw.
    for (float x : {-0.57f, 0.57f})
        PlaceBoardCube(3, {x, 0.98f, 9.0f}).transform().SetLocalScale(1.15f);
    ASSERT_TRUE(RunUntil([&] { return controller().PlayerScore > 0; }, 2.0));
    // Nothing but the merge has triggered a save, so the file shows what the merge itself stored.
    const auto file = File();
    EXPECT_EQ(file->GetString("PlayerScore"), std::to_string(controller().PlayerScore));
    EXPECT_EQ(file->GetInt("CurrentPhase"), 4);
    const std::vector<BoardEntry> board = ReadBoardText(file->GetString("ActiveCubesList"));
    ASSERT_THAT(board, SizeIs(1)) << "the merged cube, without the two it was made of";
    EXPECT_EQ(board[0].phase, 4);
}

TEST_F(SaveTest, AGameOverStoresTheNextGameAtOnce) {
    Seconds(1.0);
    for (float x : {-1.6f, 0.0f, 1.6f}) PlaceBoardCube(5, {x, 0.98f, 9.0f});
    controller().IncreaseScore(300, false);
    Seconds(0.5);
    scene->NotifyFocus(false);  // the lost game's board is stored once
    // Makes sure there is a stored board to remove; otherwise the check for its absence below
    // would prove nothing.
    ASSERT_TRUE(File()->HasKey("ActiveCubesList"));

    CubeController& cube = PlaceBoardCube(9, {-1.5f, 0.98f, 3.6f});
    Frames(1);
    Press(0.0f, 0.5f);  // a finger below the throwing area keeps the lose band from pushing
    gameplay().TotalFreeRescueDone = 1;  // the rescue was taken: this trip ends the game
    // Sends the cube from z 3.6 towards the lose line.
    cube.Body().SetVelocity({0.0f, 0.0f, -3.0f});
    ASSERT_TRUE(RunUntil([&] { return gameplay().isGameOver; }, 1.0));
    Frames(1);
    const auto file = File();
    EXPECT_EQ(file->GetString("PlayerScore"), "0");
    EXPECT_EQ(file->GetString("PlayerBestScore"), "300");
    // The next game begins at phase 3 again, despite the phase 9 cube of the lost one. Only the
    // best score of 300 carries over.
    EXPECT_EQ(file->GetInt("CurrentPhase"), 3);
    EXPECT_FALSE(file->HasKey("ActiveCubesList")) << "the lost board would come back";
    EXPECT_FALSE(file->HasKey("CurrentThrowingCube"));
}

TEST_F(SaveTest, ADamagedStoredScoreStartsFromZero) {
    // The leading 12 must not be used: a text that is not wholly a number counts as damaged.
    Store()->SetString("PlayerScore", "12x");
    Restart();
    Frames(1);
    EXPECT_EQ(controller().PlayerScore, 0);
    EXPECT_THAT(platform::Log::TakeRecent(), Contains(HasSubstr("PlayerScore")));
}

TEST_F(SaveTest, ADamagedStoredThrowingCubeStartsAsPhaseOne) {
    Store()->SetInt("CurrentThrowingCube", -4);
    Restart();
    Frames(1);
    ASSERT_NE(Throwing(), nullptr);
    EXPECT_EQ(Throwing()->phase, 1);
    EXPECT_THAT(platform::Log::TakeRecent(), Contains(HasSubstr("CurrentThrowingCube")));
}

// A board as a played game left it: cubes turned on their sides, and one lying on a bigger
// cube near its edge, against the wall.
constexpr const char* kPlayedBoard =
    "3?(2.08, 0.98, 10.73)?(0.00, 358.15, 360.00)!5?(1.99, 0.98, 13.24)?(360.00, 3.57, 180.00)!"
    "4?(1.46, 0.98, 14.42)?(0.00, 360.00, 360.00)!2?(-1.99, 0.98, 14.42)?(360.00, 269.72, 0.00)!"
    "2?(-2.10, 0.98, 12.62)?(360.00, 268.89, 180.00)!"
    "4?(2.12, 2.13, 12.68)?(359.99, 90.25, 269.97)!1?(-1.26, 0.98, 11.18)?(0.00, 358.55, 360.00)!"
    "4?(1.73, 0.98, 8.38)?(360.00, 146.98, 360.00)!4?(0.79, 0.98, 10.82)?(90.00, 12.36, 0.00)";

TEST_F(SaveTest, ARestoredBoardLiesWhereItWasStoredUntilThePlayReachesIt) {
    Store()->SetString("ActiveCubesList", kPlayedBoard);
    Restart();
    Seconds(3.0);
    // Some stored angles read 360.00, which the writer no longer produces but the reader still
    // accepts.
    const std::vector<BoardEntry> stored = ReadBoardText(kPlayedBoard);
    const std::vector<CubeController*>& cubes = controller().activeCubesList;
    // Equal sizes also let the loop pair cube i with entry i, since cubes are restored in stored
    // order.
    ASSERT_EQ(cubes.size(), stored.size()) << "nothing merged or fell";
    for (size_t i = 0; i < stored.size(); ++i)
        platform::ExpectNear(Position(*cubes[i]), stored[i].position, 0.02f);

    // a throw into it moves what it hits
    CubeController& hit = *cubes.back();  // the 4 at x 0.79, across the throwing lane
    ThrowFrom(0.0f);
    Seconds(1.5);
    // Five times the drift allowed above, so the movement must come from the throw.
    EXPECT_GT(glm::distance(Position(hit), stored.back().position), 0.1f);
}

TEST_F(SaveTest, ACubeStoredInFlightFallsOnAfterTheRestore) {
    // Stored about 3 units above its resting height of 0.98. Holding restored cubes still must not
    // leave this one hanging in the air.
    Store()->SetString("ActiveCubesList", "6?(-1.50, 4.00, 9.00)?(0.00, 0.00, 0.00)");
    Restart();
    Seconds(3.0);
    ASSERT_EQ(controller().activeCubesList.size(), 1u);
    platform::ExpectNear(Position(*controller().activeCubesList[0]), {-1.5f, 0.98f, 9.0f}, 0.05f);
}

TEST_F(SaveTest, LeavingWhileTheFirstLayoutDropsInStoresNoHalfOfItAndTheNextStartDropsAWholeOne) {
    // Without this key the game treats the start as a first one and drops a layout.
    Store()->DeleteKey("ActiveCubesList");
    // Must be set before Restart(), which builds the scene that uses it.
    seed = 6;  // a layout of 30 cubes in ten stacks of three
    Restart();
    Seconds(0.35);
    ASSERT_FALSE(controller().activeCubesList.empty());
    // Confirms that the quit comes in the middle of the drop; with all 30 cubes down the test
    // would check something else.
    ASSERT_LT(controller().activeCubesList.size(), 30u);
    scene->NotifyQuit();
    EXPECT_FALSE(scene->Prefs().HasKey("ActiveCubesList")) << "a board half in the air";

    Restart();
    Seconds(8.0);  // dropped, landed and settled
    ASSERT_EQ(controller().recentScenariosList.size(), 1u) << "a layout, not a restored board";
    const StartScenario& layout =
        controller().startScenarios[size_t(controller().recentScenariosList[0])];
    size_t cubesInLayout = 0;
    // A layout is dropped in steps, so its size is the sum over them.
    for (const auto& step : layout.steps) cubesInLayout += step.size();
    EXPECT_EQ(controller().activeCubesList.size(), cubesInLayout);
    EXPECT_EQ(controller().PlayerScore, 0) << "no cube merged on its way down";
}

}  // namespace
