// The alternate mode: a second board one ahead, its own game towards a target, entered, left,
// won and lost while the main game waits intact.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/board_text.h"
#include "support/settings_fixture.h"
#include "ui/ui_controller.h"

namespace {

// Switches between the main game and the alternate one with the same mode button a player uses,
// then compares lists, tags, positions and stored preferences on both sides. Each game has its own
// cube list, throwing cube, platform and score, while gameOverCount is shared and sets how far
// along z the board in use lies, 53 per step. Entering raises the count by one and leaving lowers
// it again, so most expected positions are a board-relative value plus 53 or 106. A switch locks
// the throw for 2.7 s, which is why the helpers wait 3 s before a test goes on.
constexpr float kFirstBoardZ = 7.35f;

// The alternate board stands this much higher than the main one.
constexpr float kAltLift = 0.71f;

class AlternateModeTest : public SettingsFixture {
  protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        Seconds(1.0);
    }
    // Null between a throw and the next cube, and after a lost game until the new cube comes, so
    // tests check or wait before they dereference it.
    CubeController* AltThrowing() const { return gameplay().altModeCurrentCube; }

    // The button toggles, so this must be called from the main board only. A failed ASSERT here
    // leaves just this helper; the calling test still runs on.
    void Enter() {
        ui().OnChangeModeButtonPressed();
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
    // The raised count alone puts the board offset at 53, so the platform stands at z 7.35 + 53 =
    // 60.35 and at height 0.97 + 0.71 = 1.68.
    EXPECT_EQ(controller().gameOverCount, 1);
    ASSERT_NE(gameplay().altModeCurrentPlatform, nullptr);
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
    EXPECT_NEAR(Position(*AltThrowing()).z, 53.0f + 1.4f, 0.05f);
    // The camera keeps the same distance to either board: -2.2 on the main one, 53 - 2.2 = 50.8
    // here.
    EXPECT_NEAR(scene->mainCamera->transform().Position().z, 53.0f - 2.2f, 0.01f);
    Press(0.0f, 3.0f);
    EXPECT_FALSE(AltThrowing()->isHolding) << "locked for 2.7 s";
    Release(0.0f, 3.0f);
    // 1.6 + 1.2 = 2.8 s since the switch, just past the lock. The finger was lifted before, so the
    // next press is a new one.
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
    // Height 1.69 is the main board's resting height 0.98 plus the lift of 0.71; z 64 is 11 into
    // the alternate board.
    CubeController& altCube =
        gameplay().SpawnNewCube(5, false, {-1.0f, 1.69f, 64.0f}, glm::vec3(0), true, false, 1.5f);
    Seconds(1.0);
    const glm::vec3 altAt = Position(altCube);
    // Kept to show that coming back resumes with this very cube instead of spawning another.
    CubeController* altThrowing = AltThrowing();

    Leave();
    EXPECT_EQ(controller().gameOverCount, 0);
    EXPECT_TRUE(Throwing()->isThrowing);
    EXPECT_EQ(mainCube.gameObject().tag, "Onboard");
    // The tag decides which board is in play: a switch takes Onboard from the cubes left behind
    // and gives it back on return, while the cubes stay where they lie.
    EXPECT_EQ(altCube.gameObject().tag, "Untagged") << "the board left behind rests";
    platform::ExpectNear(Position(mainCube), mainAt, 0.02f);

    Enter();
    EXPECT_EQ(AltThrowing(), altThrowing);
    EXPECT_TRUE(AltThrowing()->isThrowing);
    EXPECT_EQ(altCube.gameObject().tag, "Onboard");
    EXPECT_EQ(mainCube.gameObject().tag, "Untagged");
    platform::ExpectNear(Position(altCube), altAt, 0.02f);
}

TEST_F(AlternateModeTest, ACubeOffTheAlternateBoardLeavesItsListAndTheMainBoardIsLeftAlone) {
    CubeController& mainCube = PlaceBoardCube(4, {1.0f, 0.98f, 10.0f});
    Enter();
    // Spawned directly, because SpawnNewCube files a cube under the mode in use, whereas
    // PlaceBoardCube puts it in the main list.
    auto place = [this](int phase, glm::vec3 at) -> CubeController& {
        return gameplay().SpawnNewCube(phase, false, at, glm::vec3(0), true, false, 1.5f);
    };
    CubeController& resting = place(5, {-1.0f, 1.69f, 64.0f});
    CubeController& beside = place(6, {-4.0f, 1.69f, 62.0f});  // beyond its left wall
    Seconds(2.0);
    EXPECT_THAT(controller().altModeActiveCubesList, testing::ElementsAre(&resting));
    EXPECT_FALSE(beside.gameObject().ActiveInHierarchy());
    EXPECT_THAT(controller().activeCubesList, testing::ElementsAre(&mainCube));
}

TEST_F(AlternateModeTest, OnlyAScoreAboveTheTargetWinsAndTheWinGrantsTwoOfEachBuff) {
    Enter();
    // The score starts at 0, so this reaches the target of 1000 exactly; the single point further
    // down makes 1001 and wins.
    controller().IncreaseScore(1000, true);
    Seconds(0.5);
    EXPECT_FALSE(ui().winScreen->Shown()) << "equal to the target is not above it";
    // a main-mode best earlier in the run must not keep the win away
    controller().playIncreaseSoundOnce = true;
    controller().IncreaseScore(1, true);
    // The two waits bracket the delay of 0.3 s: nothing yet at 0.25 s, the screen by 0.35 s.
    Seconds(0.25);
    EXPECT_FALSE(ui().winScreen->Shown());
    Seconds(0.1);
    ASSERT_TRUE(ui().winScreen->Shown()) << "0.3 s after the point above";
    EXPECT_EQ(scene->time.timeScale, 0.0f);
    EXPECT_TRUE(controller().isNewCubePanelOn);
    EXPECT_EQ(ui().winScreenTargetScoreTxt->text, "1000");
    // Points that still arrive under the win screen are counted, 1001 + 5 = 1006.
    controller().IncreaseScore(5, true);
    EXPECT_EQ(controller().PlayerAltModScore, 1006);

    ui().OnWinScreenGetButtonPressed();
    EXPECT_FALSE(ui().winScreen->Shown());
    // The default of -1 tells a count that was never stored from a real one.
    EXPECT_EQ(scene->Prefs().GetInt("ColorCubeCount", -1), 3);
    EXPECT_EQ(scene->Prefs().GetInt("BombCubeCount", -1), 3);
    EXPECT_FALSE(gameplay().isAlternateMode);
    // The mode flips at once, but the won board and its score are cleared only during the glide
    // back, so these checks have to wait.
    Seconds(1.8);
    EXPECT_EQ(gameplay().altModeCurrentPlatform, nullptr) << "the won board is gone";
    EXPECT_EQ(controller().PlayerAltModScore, 0);
    EXPECT_FALSE(scene->Prefs().HasKey("AltModeActiveCubesList"));
    EXPECT_NEAR(scene->mainCamera->transform().Position().z, -2.2f, 0.01f);
    // With the 1.8 s above this makes 3.3 s, longer than the lock, so the way back is over before
    // the next switch.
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
    // Kept only to compare addresses. The board may be gone after the loss, so nothing is read
    // through it.
    platform::GameObject* oldAltBoard = gameplay().altModeCurrentPlatform;
    CubeController& tripper = PlaceBoardCube(9, {-1.5f, 1.69f, 53.0f + 3.6f});
    // PlaceBoardCube appended the cube to the main list. It is moved over by hand and flagged, so
    // that its trip counts against the alternate game.
    controller().activeCubesList.pop_back();
    controller().altModeActiveCubesList.push_back(&tripper);
    tripper.isAltMode = true;
    Frames(1);
    // The finger has to be down before the cube starts rolling, or the lose band would push it
    // back up the board.
    Press(0.0f, 0.5f);
    tripper.Body().SetVelocity({0.0f, 0.0f, -3.0f});
    ASSERT_TRUE(RunUntil([&] { return gameplay().isGameOver; }, 1.0));
    Release(0.0f, 0.5f);
    EXPECT_FALSE(ui().rescueScreen->Shown()) << "no rescue on the alternate board";
    EXPECT_EQ(controller().PlayerAltModScore, 0);
    // The loss itself raises the count, 1 to 2, before the new board is laid at 106.
    EXPECT_EQ(controller().gameOverCount, 2);

    ASSERT_TRUE(RunUntil([&] { return !gameplay().isGameOver; }, 2.0));
    EXPECT_TRUE(gameplay().isAlternateMode);
    ASSERT_NE(gameplay().altModeCurrentPlatform, nullptr);
    EXPECT_NE(gameplay().altModeCurrentPlatform, oldAltBoard);
    EXPECT_NEAR(gameplay().altModeCurrentPlatform->transform().Position().z, kFirstBoardZ + 106.0f,
                1e-3f);
    // The main board stays exactly one board behind the alternate one, 60.35 against 113.35, so
    // leaving still steps back by 53.
    EXPECT_NEAR(gameplay().currentPlatform->transform().Position().z, kFirstBoardZ + 53.0f, 1e-3f);
    EXPECT_EQ(AltThrowing(), nullptr);
    // Just past the 0.5 s after which the new throwing cube appears.
    Seconds(0.6);
    EXPECT_NEAR(Position(mainCube).z, mainZ + 53.0f, 0.05f) << "the main cubes came along";
    ASSERT_NE(AltThrowing(), nullptr) << "a new throwing cube 0.5 s after";
    EXPECT_NEAR(Position(*AltThrowing()).z, 106.0f + 1.4f, 0.05f);
}

TEST_F(AlternateModeTest, NoSwitchWhileALayoutDropsInOrAGameEnds) {
    // The flags are set by hand to test each refusal alone. The last press, with both cleared,
    // shows that nothing else was holding the switch back.
    controller().isPlacingStartScenario = true;
    ui().OnChangeModeButtonPressed();
    EXPECT_FALSE(gameplay().isAlternateMode);
    controller().isPlacingStartScenario = false;
    gameplay().isGameOver = true;
    ui().OnChangeModeButtonPressed();
    EXPECT_FALSE(gameplay().isAlternateMode);
    gameplay().isGameOver = false;
    CubeController& mainCube = PlaceBoardCube(4, {1.0f, 0.98f, 10.0f});
    Seconds(0.2);
    ui().OnChangeModeButtonPressed();
    EXPECT_TRUE(gameplay().isAlternateMode);
    // No frame has run since the press, so the tag must change within the button's own call.
    EXPECT_EQ(mainCube.gameObject().tag, "Untagged") << "out of play at once, not 0.7 s later";
}

TEST_F(AlternateModeTest, AnEmptiedAlternateBoardStaysEmptyNextTime) {
    Enter();
    // Planted after the entry, so it is not loaded as cubes. Leaving has to overwrite it even
    // though the board holds none, or this cube would turn up at a later start.
    scene->Prefs().SetString("AltModeActiveCubesList", "3?(0.00, 1.69, 9.00)?(0.00, 0.00, 0.00)");
    Leave();
    EXPECT_EQ(scene->Prefs().GetString("AltModeActiveCubesList", "?"), "");
    Enter();
    EXPECT_TRUE(controller().altModeActiveCubesList.empty());
}

TEST_F(AlternateModeTest, AFlickToTheDragLimitTouchesNoWallOnTheLoseLine) {
    Enter();
    for (const float side : {1.0f, -1.0f}) {
        // The first throw uses up the cube, so the second side waits for its successor.
        ASSERT_TRUE(RunUntil([&] { return AltThrowing() != nullptr; }, 1.0));
        CubeController& cube = *AltThrowing();
        // the pointer flicks to where the cube stands at the limit, and lets go at once
        Press(0.0f, 3.0f);
        // The cube moves 1.7 times as far as the pointer: 2.3 / 1.7 = 1.35 for the pointer puts
        // the cube at its limit of 2.3.
        Move(side * 2.3f / 1.7f, 3.0f);
        Release(side * 2.3f / 1.7f, 3.0f);
        // Shows that the release really threw the cube; without a throw the checks below would
        // prove little.
        ASSERT_EQ(cube.gameObject().tag, "Throwing");
        Seconds(1.5);
        EXPECT_FALSE(gameplay().isGameOver) << "the flick to " << side * 2.3f << " lost the game";
        EXPECT_EQ(controller().gameOverCount, 1);
        EXPECT_GT(Position(cube).z, 53.0f + 3.1f) << "it flew on down the board";
    }
}

TEST_F(AlternateModeTest, ANewThrowingCubeAppearsAboveTheAlternateGround) {
    Enter();
    ASSERT_NE(AltThrowing(), nullptr);
    ThrowFrom(0.0f);
    ASSERT_TRUE(RunUntil([&] { return AltThrowing() != nullptr; }, 1.0));
    // Checked in the frame the cube appears, before it falls: 1.6 + 0.71 = 2.31. A second later it
    // rests at 0.98 + 0.71 = 1.69.
    EXPECT_NEAR(Position(*AltThrowing()).y, 1.6f + kAltLift, 0.02f) << "the throwing spot";
    Seconds(1.0);
    EXPECT_NEAR(Position(*AltThrowing()).y, 0.98f + kAltLift, 0.02f) << "resting on the ground";
}

// An earlier run of the app left an alternate game behind; the main game starts anew.
class AlternateModeRestoreTest : public AlternateModeTest {
  protected:
    // The base SetUp is left out on purpose: the store must be filled before Build, which starts
    // the game from it.
    void SetUp() override {
        auto store = std::make_unique<platform::PreferenceStore>(":memory:");
        store->SetString("ActiveCubesList", "");
        // Cubes are separated by an exclamation mark, and within a cube question marks separate
        // phase, position and turn. The stored z is relative to the board, so 9.00 comes back at
        // 53 + 9 = 62.
        store->SetString("AltModeActiveCubesList",
                         "3?(1.00, 1.69, 9.00)?(0.00, 0.00, 0.00)!"
                         "4?(-1.00, 1.69, 11.50)?(0.00, 90.00, 0.00)");
        store->SetInt("AltModeCurrentThrowingCube", 2);
        store->SetInt("AltModeCurrentPhase", 4);
        store->SetString("PlayerAltModScore", "12");
        Build(std::move(store));
        Frames(1);
        Seconds(1.0);
    }
};

TEST_F(AlternateModeRestoreTest, TheFirstEntryAfterARestartBringsBackTheStoredAlternateGame) {
    Enter();
    const std::vector<CubeController*>& cubes = controller().altModeActiveCubesList;
    ASSERT_EQ(cubes.size(), 2u);
    EXPECT_EQ(cubes[0]->phase, 3);
    EXPECT_EQ(cubes[1]->phase, 4);
    platform::ExpectNear(Position(*cubes[0]), {1.0f, 1.69f, 53.0f + 9.0f}, 0.02f);
    platform::ExpectNear(Position(*cubes[1]), {-1.0f, 1.69f, 53.0f + 11.5f}, 0.02f);
    ASSERT_NE(AltThrowing(), nullptr);
    EXPECT_EQ(AltThrowing()->phase, 2);
    EXPECT_EQ(controller().PlayerAltModScore, 12);
    EXPECT_EQ(gameplay().altModeCurrentPhase, 4);

    // and it is stored as it stands, for the run after this one
    Leave();
    // Read back with the game's own parser, so the check does not depend on how the numbers are
    // formatted.
    const std::vector<BoardEntry> stored =
        ReadBoardText(scene->Prefs().GetString("AltModeActiveCubesList", ""));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].phase, 4);
}

TEST_F(AlternateModeRestoreTest, LeavingTheAppWhileTheCameraGlidesInKeepsTheStoredGame) {
    ui().OnChangeModeButtonPressed();
    // Well inside the 2.7 s switch. A save that took the half-entered board as it stood could
    // replace the two stored cubes.
    Seconds(0.5);
    scene->NotifyQuit();
    EXPECT_EQ(ReadBoardText(scene->Prefs().GetString("AltModeActiveCubesList", "")).size(), 2u);
}

TEST_F(AlternateModeTest, TheRestartOnTheAlternateBoardGivesUpTheAlternateGame) {
    Enter();
    controller().IncreaseScore(30, true);
    // Click reports whether the button took the tap, so a grey button fails here.
    ASSERT_TRUE(Click(ui().altModeRetryButton)) << "the alternate HUD has its restart";
    ASSERT_TRUE(ui().warningPopupScreen->Shown());
    EXPECT_EQ(scene->time.timeScale, 0.0f);
    ASSERT_TRUE(Click("warningPopupScreen.warningPopupScreenCard.warningAcceptButton"));
    EXPECT_FALSE(ui().warningPopupScreen->Shown());
    EXPECT_TRUE(gameplay().isGameOver);
    EXPECT_EQ(controller().PlayerAltModScore, 0);
    EXPECT_EQ(controller().gameOverCount, 2) << "a fresh alternate board 53 further";
    ASSERT_TRUE(RunUntil([&] { return !gameplay().isGameOver; }, 2.0));
    EXPECT_TRUE(gameplay().isAlternateMode);
    EXPECT_FALSE(ui().altModeRetryButton->interactable) << "grey for 5 s";
    EXPECT_FALSE(ui().backButton->interactable);
    // The 5 s began before the new board was laid, so 4 more are enough to pass their end.
    Seconds(4.0);
    EXPECT_TRUE(ui().altModeRetryButton->interactable);
    EXPECT_TRUE(ui().backButton->interactable);
    ASSERT_NE(AltThrowing(), nullptr);
    EXPECT_NEAR(Position(*AltThrowing()).z, 106.0f + 1.4f, 0.05f);
}

TEST_F(AlternateModeTest, ALanguagePickedOnTheAlternateBoardRelabelsTheMainBest) {
    // A score above the best of 0 becomes the new best when the game over starts, and that makes
    // the label appear.
    controller().PlayerScore = 1234;
    controller().PlayerBestScore = 0;
    gameplay().StartGameOver();  // a best of 1.234 is shown from now on
    Seconds(2.0);
    // The mode button refuses while the next layout drops, so entering has to wait for its end.
    ASSERT_TRUE(RunUntil([&] { return !gameplay().StartScenarioDropping(); }, 6.0));
    ASSERT_TRUE(ui().playerBestScoreUIText->Shown());
    Enter();
    // The main HUD is hidden at this moment; its label must still have the new language when it is
    // shown again.
    settings().OnSelectLanguage(1);  // Turkish
    Leave();
    EXPECT_EQ(ui().playerBestScoreUIText->text, "Rekor: 1.234");
}

TEST_F(AlternateModeTest, TheModeButtonIsGreyWhileTheSwitchIsRefused) {
    ui().changeModeButton->localScale = {1.5f, 1.5f};
    controller().StartCoroutine(gameplay().SpawnGameStartCubes(0));
    Frames(1);
    EXPECT_FALSE(ui().changeModeButton->interactable) << "a layout drops in";
    EXPECT_LT(ui().changeModeButton->alpha, 0.5f) << "greyed, caption and all";
    // Forgets earlier sounds, so that the count covers this one tap.
    platform::AudioRecord::Clear();
    EXPECT_FALSE(Click(ui().changeModeButton));
    EXPECT_EQ(ClicksHeard(), 0) << "no click for a switch that does not come";
    EXPECT_FALSE(gameplay().isAlternateMode);
    ASSERT_TRUE(RunUntil([&] { return !controller().isPlacingStartScenario; }, 3.0));
    EXPECT_FALSE(ui().changeModeButton->interactable) << "until its last cubes are down";
    // StartScenarioDropping outlasts isPlacingStartScenario: the throw is freed first, the mode
    // switch only later.
    ASSERT_TRUE(RunUntil([&] { return !gameplay().StartScenarioDropping(); }, 2.0));
    // The button takes on its new state during a frame, so one has to run first.
    Frames(1);
    EXPECT_TRUE(ui().changeModeButton->interactable);
    EXPECT_TRUE(Click(ui().changeModeButton));
    EXPECT_TRUE(gameplay().isAlternateMode);
    Seconds(3.0);

    gameplay().StartAltModeGameOver(false);
    Frames(1);
    EXPECT_FALSE(ui().backButton->interactable) << "a game over runs";
    EXPECT_FALSE(Click(ui().backButton));
    EXPECT_TRUE(gameplay().isAlternateMode);
}

TEST_F(AlternateModeTest, LayoutCubesThatSettleWhileTheAlternateBoardIsInUseStayOutOfPlay) {
    gameplay().PlaceStartScenario(controller(), 10);  // its cubes settle 5 s after they drop
    // The switch is allowed before these slow cubes have settled, so their settling falls into the
    // 3 + 5 s spent on the alternate board.
    ASSERT_TRUE(RunUntil([&] { return gameplay().CanChangeMode(); }, 6.0));
    Enter();
    Seconds(5.0);
    for (CubeController* c : controller().activeCubesList)
        EXPECT_EQ(c->gameObject().tag, "Untagged") << "a main cube in play behind the player";
    // Only the return puts them in play, all of them, including those that settled in the
    // meantime.
    Leave();
    for (CubeController* c : controller().activeCubesList)
        EXPECT_EQ(c->gameObject().tag, "Onboard");
}

}  // namespace
