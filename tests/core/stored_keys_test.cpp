// Stored keys: what a start reads with which default, what play writes with which kind, and the
// positions of a board that stands further along.

#include <variant>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/save_controller.h"
#include "support/game_scene_fixture.h"
#include "support/temp_dir.h"
#include "ui/ui_controller.h"

namespace {

using testing::HasSubstr;

// Unlike a fixture that prepares a board, this one stores nothing, so a plain Start() is a first
// start. Tests that need stored values write them through Store() beforehand.
class StoredKeysTest : public GameSceneFixture {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.Made()); }
    std::unique_ptr<platform::PreferenceStore> Store() const {
        return std::make_unique<platform::PreferenceStore>(dir.File("prefs.sqlite"));
    }
    void Start() {
        Build(Store());
        // The stored values are read in the first frame, so checks made before it would see a game
        // that has not loaded.
        Frames(1);
    }
    UIController& ui() const { return *UIController::Instance; }

    TempDir dir;
};

TEST_F(StoredKeysTest, AFirstStartUsesEveryDefault) {
    Start();
    EXPECT_EQ(controller().PlayerScore, 0);
    EXPECT_EQ(ui().playerScoreUIText->text, "0");
    // The score sits at -3 while no best score is shown; with one shown it moves down to -45, as
    // the PlayerBestScore row below checks.
    EXPECT_EQ(ui().playerScoreUIText->anchoredPosition, glm::vec2(0.0f, -3.0f));
    EXPECT_FALSE(ui().bestScoreParent->Shown());
    EXPECT_EQ(gameplay().currentPhase, 3);
    EXPECT_EQ(ui().bombCubeNumberText->text, "1");
    EXPECT_EQ(ui().colorCubeNumberText->text, "1");
    EXPECT_FALSE(ui().bombCubeShowAdImg->Shown());
    EXPECT_EQ(scene->time.targetFrameRate, 60);
    // The key has to be asserted first: the fallback of -1 would pass the comparison below even if
    // no colour had been stored.
    ASSERT_TRUE(scene->Prefs().HasKey("RandomColor"));
    EXPECT_LT(scene->Prefs().GetInt("RandomColor", -1), int(ui().bgColors.size()));
}

// One row of the tables below: the value to store before the start and what the started game must
// then show. The variant's type decides whether it is stored as an int or as text.
struct StoredValue {
    const char* key;
    std::variant<int, std::string> value;
    std::function<void(platform::Scene&)> check;  // reads the started game
};
// GoogleTest finds this by the argument's type and names the key in its output. Without it a
// failing row would be shown as raw bytes.
void PrintTo(const StoredValue& v, std::ostream* os) {
    *os << v.key;
}

class StoredValueTest : public StoredKeysTest, public testing::WithParamInterface<StoredValue> {};

TEST_P(StoredValueTest, IsReadAtStart) {
    const StoredValue& v = GetParam();
    {
        auto store = Store();
        // get_if gives null when the variant holds text, which leads to the other branch.
        if (auto* i = std::get_if<int>(&v.value))
            store->SetInt(v.key, *i);
        else
            store->SetString(v.key, std::get<std::string>(v.value));
    }
    Start();
    v.check(*scene);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, StoredValueTest,
    testing::Values(
        StoredValue{"PreffedFPSValue", 30,
                    [](platform::Scene& s) { EXPECT_EQ(s.time.targetFrameRate, 30); }},
        StoredValue{
            "TotalFreeRescueDone", 2,
            [](platform::Scene&) { EXPECT_EQ(Gameplay::Instance->TotalFreeRescueDone, 2); }},
        StoredValue{"CurrentPhase", 7,
                    [](platform::Scene&) { EXPECT_EQ(Gameplay::Instance->currentPhase, 7); }},
        StoredValue{"PlayerScore", std::string("12345"),
                    [](platform::Scene&) {
                        EXPECT_EQ(GameController::Instance->PlayerScore, 12345);
                        // The current score is shown in plain digits, while the best score below
                        // gets a dot between thousands: 1500 becomes "1.500".
                        EXPECT_EQ(UIController::Instance->playerScoreUIText->text, "12345");
                    }},
        StoredValue{"PlayerBestScore", std::string("1500"),
                    [](platform::Scene&) {
                        EXPECT_EQ(GameController::Instance->PlayerBestScore, 1500);
                        EXPECT_TRUE(UIController::Instance->bestScoreParent->Shown());
                        EXPECT_EQ(UIController::Instance->playerBestScoreUIText->text,
                                  "Best: 1.500");
                        EXPECT_EQ(UIController::Instance->playerScoreUIText->anchoredPosition,
                                  glm::vec2(0.0f, -45.0f));
                    }},
        StoredValue{"PlayerBestScore", std::string("0"),
                    [](platform::Scene&) {
                        // A stored best of 0 is treated like none at all, and its line stays
                        // hidden.
                        EXPECT_FALSE(UIController::Instance->bestScoreParent->Shown());
                    }},
        StoredValue{"BombCubeCount", 0,
                    [](platform::Scene&) {
                        // At zero the advert image takes the place of the number, so exactly one
                        // of the two is visible.
                        EXPECT_TRUE(UIController::Instance->bombCubeShowAdImg->Shown());
                        EXPECT_FALSE(UIController::Instance->bombCubeNumberText->Shown());
                    }},
        StoredValue{"ColorCubeCount", 4,
                    [](platform::Scene&) {
                        EXPECT_EQ(UIController::Instance->colorCubeNumberText->text, "4");
                    }},
        StoredValue{"CurrentThrowingCube", 5, [](platform::Scene&) {
                        const CubeController* cube = Gameplay::Instance->currentCube;
                        // Leaves only this lambda when it fails, which is enough because the test
                        // body has nothing after the check.
                        ASSERT_NE(cube, nullptr);
                        EXPECT_EQ(cube->phase, 5);
                        EXPECT_FLOAT_EQ(cube->transform().Position().x, 0.0f);
                    }}));

// Values no play writes (an edited or damaged store) give the defaults, with a log line.
INSTANTIATE_TEST_SUITE_P(
    Damaged, StoredValueTest,
    testing::Values(StoredValue{"CurrentPhase", 2147483647,
                                [](platform::Scene&) {
                                    EXPECT_EQ(Gameplay::Instance->currentPhase, 3);
                                    ASSERT_NE(Gameplay::Instance->currentCube, nullptr);
                                    // The replaced phase must already be in force when the first
                                    // cube is picked: with 3 as the current phase, that cube is at
                                    // most 2.
                                    EXPECT_LE(Gameplay::Instance->currentCube->phase, 2);
                                }},
                    StoredValue{
                        "CurrentPhase", 0,
                        [](platform::Scene&) { EXPECT_EQ(Gameplay::Instance->currentPhase, 3); }},
                    StoredValue{"CurrentThrowingCube", 5000,
                                [](platform::Scene&) {
                                    ASSERT_NE(Gameplay::Instance->currentCube, nullptr);
                                    // Too large a phase falls back to 1 rather than to the nearest
                                    // allowed value.
                                    EXPECT_EQ(Gameplay::Instance->currentCube->phase, 1);
                                }},
                    StoredValue{"PreffedFPSValue", 0,
                                [](platform::Scene& s) { EXPECT_EQ(s.time.targetFrameRate, 60); }},
                    StoredValue{"PreffedFPSValue", 1000000,
                                [](platform::Scene& s) { EXPECT_EQ(s.time.targetFrameRate, 60); }},
                    StoredValue{"TotalFreeRescueDone", -4,
                                [](platform::Scene&) {
                                    EXPECT_EQ(Gameplay::Instance->TotalFreeRescueDone, 0);
                                }},
                    StoredValue{"AltModeCurrentPhase", 2147483647, [](platform::Scene&) {
                                    // The alternate mode's values are taken over by this call, so
                                    // it has to come before the check.
                                    GameController::Instance->LoadAlternateMode();
                                    EXPECT_EQ(Gameplay::Instance->altModeCurrentPhase, 3);
                                }}));

TEST_F(StoredKeysTest, AScoreAtTheLimitStaysThereInsteadOfWrapping) {
    {
        auto store = Store();
        // The score starts 7 below the largest 64-bit value and the best score 1 below it. Adding
        // 9 would pass the limit by 2, so both must stop at ...807.
        store->SetString("PlayerScore", "9223372036854775800");
        store->SetString("PlayerBestScore", "9223372036854775806");
    }
    Start();
    controller().IncreaseScore(9, false);
    constexpr std::int64_t kMax = 9223372036854775807;
    EXPECT_EQ(controller().PlayerScore, kMax);
    EXPECT_EQ(controller().PlayerBestScore, kMax);
    // Scores are kept as text because a stored int could not hold these 19 digits.
    EXPECT_EQ(scene->Prefs().GetString("PlayerScore", ""), "9223372036854775807");
    EXPECT_EQ(scene->Prefs().GetString("PlayerBestScore", ""), "9223372036854775807");
    // Adding to a score already at the limit must change nothing.
    controller().IncreaseScore(4, false);
    EXPECT_EQ(controller().PlayerScore, kMax);

    // The alternate mode has a score of its own, which needs the same limit: 1 below the top plus
    // 3 also ends at the top.
    controller().PlayerAltModScore = kMax - 1;
    controller().IncreaseScore(3, true);
    EXPECT_EQ(controller().PlayerAltModScore, kMax);
}

TEST_F(StoredKeysTest, PlayWritesEachKeyWithItsKind) {
    Start();
    // the first start's layout is down (a save meanwhile stores no board); it goes, so that
    // the two cubes below merge only with each other
    ASSERT_TRUE(RunUntil([&] { return !gameplay().StartScenarioDropping(); }, 6.0));
    // The cubes go back to the pool first and the list is cleared afterwards, because the loop is
    // still walking through it.
    for (CubeController* c : controller().activeCubesList)
        ObjectPoolManager::ReturnObjectToPool(c->gameObject());
    controller().activeCubesList.clear();
    // The centres are 1.13 apart, close enough for the two to merge within the second of play.
    // That gives one phase 4 cube and a score of 4.
    PlaceBoardCube(3, {-0.56f, 0.98f, 9.0f});
    PlaceBoardCube(3, {0.57f, 0.98f, 9.0f});
    Seconds(1.0);
    scene->NotifyQuit();

    const auto all = scene->Prefs().All();
    auto kindOf = [&](const std::string& key) -> std::string {
        // Looks at the type actually held in the store, since a getter with a fallback would not
        // tell a wrong kind from a missing key.
        for (const auto& [k, v] : all)
            if (k == key) return std::holds_alternative<int>(v) ? "int" : "text";
        return "missing";
    };
    const std::pair<const char*, const char*> expected[] = {
        {"PlayerScore", "text"},        {"CurrentPhase", "int"}, {"ActiveCubesList", "text"},
        {"CurrentThrowingCube", "int"}, {"RandomColor", "int"},
    };
    for (const auto& [key, kind] : expected) EXPECT_EQ(kindOf(key), kind) << key;
    EXPECT_EQ(scene->Prefs().GetString("PlayerScore", ""), "4");
    EXPECT_EQ(scene->Prefs().GetInt("CurrentPhase", 0), 4);
}

TEST_F(StoredKeysTest, ABoardFurtherAlongIsStoredRelativeToItsOffset) {
    Start();
    // A save during the drop stores no board, so the layout has to be down before SaveTheGame() is
    // called.
    ASSERT_TRUE(RunUntil([&] { return !gameplay().StartScenarioDropping(); }, 6.0));
    controller().gameOverCount = 1;
    // With gameOverCount at 1 the board stands 53 further along, so z 62.37 is stored as 9.37. A
    // restored board can then be placed from the start again.
    CubeController& cube = PlaceBoardCube(2, {1.234f, 0.98f, 62.37f});
    // Negative angles are stored as their equal in [0, 360): -90 becomes 270.00.
    cube.transform().SetEulerAngles({0.0f, -90.0f, 0.0f});
    controller().SaveTheGame();
    // Only part of the text is compared, since the cubes of the start layout are stored along with
    // this one.
    EXPECT_THAT(scene->Prefs().GetString("ActiveCubesList", ""),
                HasSubstr("2?(1.23, 0.98, 9.37)?(0.00, 270.00, 0.00)"));
}

TEST_F(StoredKeysTest, SavingTheAlternateModeLeavesTheMainBoardsKeys) {
    Start();
    scene->Prefs().SetString("ActiveCubesList", "1?(0.00, 0.98, 9.00)?(0.00, 0.00, 0.00)");
    // The flag alone decides which keys the save writes: the main board's text must stay as set
    // above, and AltModeCurrentPhase must appear.
    gameplay().isAlternateMode = true;
    SaveController::Instance->SaveTheGame();
    EXPECT_EQ(scene->Prefs().GetString("ActiveCubesList", ""),
              "1?(0.00, 0.98, 9.00)?(0.00, 0.00, 0.00)");
    EXPECT_EQ(scene->Prefs().GetInt("AltModeCurrentPhase", -1), 3);
}

TEST_F(StoredKeysTest, TheAlternateModeReadsItsDefaults) {
    Start();
    controller().LoadAlternateMode();
    EXPECT_EQ(gameplay().altModeCurrentPhase, 3);
    EXPECT_EQ(controller().PlayerAltModScore, 0);
    // With nothing stored, the first target is 1000.
    EXPECT_EQ(controller().PlayerAltModTargetScore, 1000);
    EXPECT_EQ(ui().targetScoreText->text, "Target: 1000");
    EXPECT_EQ(ui().scoreText->text, "0");
}

TEST_F(StoredKeysTest, TheAlternateModeReadsWhatWasStored) {
    {
        auto store = Store();
        // The phase is stored as an int and both scores as text, the same split as in the main
        // mode.
        store->SetInt("AltModeCurrentPhase", 6);
        store->SetString("PlayerAltModScore", "1250");
        store->SetString("PlayerAltModTargetScore", "2000");
    }
    Start();
    controller().LoadAlternateMode();
    EXPECT_EQ(gameplay().altModeCurrentPhase, 6);
    EXPECT_EQ(controller().PlayerAltModScore, 1250);
    EXPECT_EQ(ui().scoreText->text, "1250");  // plain digits, no separators
    // The stored target replaces the default of 1000, which the stored score of 1250 has already
    // passed.
    EXPECT_EQ(ui().targetScoreText->text, "Target: 2000");
}

}  // namespace
