// The rescue offer: the first trip of a game freezes it under a ten-second countdown; a video
// (or nothing, without ads) clears cubes and play goes on, once per game.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cubes/lose_trigger.h"
#include "flow/rescue.h"
#include "platform/ads/ad_events.h"
#include "services/ad_controller.h"
#include "support/game_scene_fixture.h"
#include "ui/ui_controller.h"

namespace {

// Rolls a cube into the lose line and follows the offer to each of its ends: countdown run out,
// back key, video closed, video failed, or granted at once without ads. A trip opens the offer
// only while TotalFreeRescueDone is 0; after that it ends the game directly. While the offer is
// open the time scale is 0, yet its countdown goes on. The ad events are raised by hand, so no
// video is needed. What a granted rescue does to the cubes is tested by calling ExecuteRescue
// directly, without the offer.
class RescueTest : public GameSceneFixture {
  protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        Seconds(1.0);
    }
    UIController& ui() const { return *UIController::Instance; }
    Rescue& rescue() const { return *Rescue::Instance; }
    bool OfferOpen() const { return ui().rescueScreen->Shown(); }

    /// A settled cube rolls back into the main board's lose line.
    void Trip(int phase = 9) {
        // The board offset is added so that a trip also works after a game over has moved the
        // board.
        CubeController& cube =
            PlaceBoardCube(phase, {-1.5f, 0.98f, controller().BoardOffset() + 3.6f});
        Frames(1);
        Press(0.0f, 0.5f);  // keeps the lose band's push off
        cube.Body().SetVelocity({0.0f, 0.0f, -3.0f});
        // Stops at either outcome, so each test has to check for itself which of the two it got.
        ASSERT_TRUE(RunUntil([&] { return OfferOpen() || gameplay().isGameOver; }, 1.0));
        Release(0.0f, 0.5f);
    }
    /// Cubes of the given phases lying on the main board, oldest first.
    std::vector<CubeController*> Board(const std::vector<int>& phases) {
        std::vector<CubeController*> cubes;
        // Rows of four, 1.3 apart, so that cubes of one phase do not meet and merge, which would
        // change the count. Cube 5 gets x -2.0 + 1.3 = -0.7 and z 8.0 + 1.3 = 9.3.
        for (size_t i = 0; i < phases.size(); ++i)
            cubes.push_back(&PlaceBoardCube(
                phases[i], {-2.0f + 1.3f * float(i % 4), 0.98f, 8.0f + 1.3f * float(i / 4)}));
        Seconds(0.5);
        return cubes;
    }
    LoseTrigger* MainLine() const {
        // Lines of different boards share this name; platformType 0 picks the main board's. Null
        // if none is active.
        for (platform::GameObject* o : ActiveObjectsNamed("Lose Line"))
            if (auto* l = o->GetComponent<LoseTrigger>(); l && l->platformType == 0) return l;
        return nullptr;
    }
};

TEST_F(RescueTest, TheFirstTripFreezesTheGameUnderACountdownThatEndsItAtZero) {
    Trip();
    ASSERT_TRUE(OfferOpen());
    EXPECT_FALSE(gameplay().isGameOver);
    EXPECT_TRUE(gameplay().countdownStarted);
    EXPECT_EQ(scene->time.timeScale, 0.0f);
    EXPECT_EQ(ui().rescueCountdownText->text, "10");
    EXPECT_EQ(ui().rescueNoThanksButton->localScale.x, 0.0f) << "no decline in the first second";

    Seconds(0.5);
    EXPECT_EQ(ui().rescueNoThanksButton->localScale.x, 0.0f);
    // From here the text is read at 1.35 s, 2.35 s and so on to 10.35 s, well away from the
    // moments it changes. The first reading is 9, the tenth 0.
    Seconds(0.85);  // 1.35 s in: the decline button has popped in over 0.3 s
    EXPECT_NEAR(ui().rescueNoThanksButton->localScale.x, 1.0f, 0.05f);
    std::vector<std::string> counts{ui().rescueCountdownText->text};
    for (int s = 1; s < 10; ++s) {
        Seconds(1.0);
        counts.push_back(ui().rescueCountdownText->text);
    }
    EXPECT_THAT(counts, testing::ElementsAre("9", "8", "7", "6", "5", "4", "3", "2", "1", "0"));
    EXPECT_NEAR(ui().rescueCountdownFillImage->fillAmount, 0.0f, 0.02f);
    EXPECT_TRUE(gameplay().isGameOver) << "the offer ran out";
    EXPECT_FALSE(OfferOpen());
}

TEST_F(RescueTest, WithoutAdsReviveGrantsTheRescueAtOnceAndClearsTheNewestCubes) {
    // 8 cubes and the tripping one, all low enough to go
    const auto cubes = Board({1, 1, 1, 1, 1, 1, 1, 1});
    // Must be set before the rescue is asked for; with ads on, the call would wait for a video
    // instead.
    AdController::Instance->NoAds = true;
    Trip(1);
    ASSERT_TRUE(OfferOpen());
    // Taken after the trip, so it includes the tripping cube: 8 + 1 = 9, and 9 - 3 = 6 remain.
    // That cube was placed last, so it is the newest and goes first.
    const size_t before = controller().activeCubesList.size();
    CubeController* newest = controller().activeCubesList.back();
    rescue().OnRescueUsingWatchVideo();
    EXPECT_FALSE(OfferOpen());
    EXPECT_FLOAT_EQ(scene->time.timeScale, controller().TimeScale);
    EXPECT_FALSE(gameplay().countdownStarted);
    EXPECT_EQ(gameplay().TotalFreeRescueDone, 1);
    EXPECT_EQ(scene->Prefs().GetInt("TotalFreeRescueDone", 0), 1);
    EXPECT_TRUE(MainLine()->Armed()) << "the line fires again next time";
    EXPECT_EQ(controller().activeCubesList.size(), before - 3) << "9 cubes: the 3 newest go";
    EXPECT_FALSE(newest->gameObject().ActiveSelf());
}

struct ClearCase {
    int cubes, cleared;
};
void PrintTo(const ClearCase& c, std::ostream* os) {
    *os << c.cubes << " cubes, " << c.cleared << " cleared";
}
class RescueClears : public RescueTest, public testing::WithParamInterface<ClearCase> {};

TEST_P(RescueClears, HowManyOfTheNewestCubesGo) {
    // Parentheses matter: they make that many cubes of phase 1, while braces would make a list of
    // two numbers.
    std::vector<int> phases(size_t(GetParam().cubes), 1);
    Board(phases);
    gameplay().ExecuteRescue();
    EXPECT_EQ(int(controller().activeCubesList.size()), GetParam().cubes - GetParam().cleared);
}

// One cube goes of 5, three from 6 to 9, and from 10 on the number grows with the board: 4 of 10,
// 5 of 12, 6 of 15.
INSTANTIATE_TEST_SUITE_P(Boards, RescueClears,
                         // each side of the two bounds of the rule, 6 and 10
                         testing::Values(ClearCase{5, 1}, ClearCase{6, 3}, ClearCase{8, 3},
                                         ClearCase{9, 3}, ClearCase{10, 4}, ClearCase{12, 5},
                                         ClearCase{15, 6}),
                         [](const auto& info) {
                             return std::to_string(info.param.cubes) + "_cubes";
                         });

TEST_F(RescueTest, AHighNewestCubeIsPushedOnInsteadAndNothingGoes) {
    // The newest cube, last in the list, has phase 6 as well. Six low cubes would lose three, as
    // the table above shows, so an unchanged count comes from its phase.
    gameplay().currentPhase = 6;
    Board({1, 1, 1, 1, 1, 6});
    gameplay().ExecuteRescue();
    EXPECT_EQ(controller().activeCubesList.size(), 6u);
}

TEST_F(RescueTest, AClosedVideoGrantsTheRescueOnceAndAFailedOneEndsTheGame) {
    Trip();
    rescue().OnRescueUsingWatchVideo();  // ads on: waits for the video
    EXPECT_TRUE(controller().isRescueAdShowing);
    EXPECT_TRUE(OfferOpen());
    // Longer than the whole ten-second countdown, so a countdown still running would have closed
    // the offer.
    Seconds(12.0);
    EXPECT_TRUE(OfferOpen()) << "no countdown while the video is asked for";
    platform::ads::Rewarded().hidden.Raise("unit", {});
    EXPECT_FALSE(OfferOpen());
    EXPECT_EQ(gameplay().TotalFreeRescueDone, 1);
    EXPECT_FALSE(controller().isRescueAdShowing);
    // The first close has to unsubscribe the handler; otherwise this event would grant a second
    // rescue and the count would be 2.
    platform::ads::Rewarded().hidden.Raise("unit", {});  // nobody listens any more
    EXPECT_EQ(gameplay().TotalFreeRescueDone, 1);

    // the next trip of this game ends it at once
    Trip();
    EXPECT_TRUE(gameplay().isGameOver);
    EXPECT_FALSE(OfferOpen());
}

TEST_F(RescueTest, AVideoThatFailsToShowEndsTheGame) {
    Trip();
    rescue().OnRescueUsingWatchVideo();
    // A failed video counts as a refusal: no rescue is granted, and the showing flag is cleared as
    // it is after a closed one.
    platform::ads::Rewarded().displayFailed.Raise("unit", {}, {});
    EXPECT_TRUE(gameplay().isGameOver);
    EXPECT_FALSE(OfferOpen());
    EXPECT_FALSE(controller().isRescueAdShowing);
}

TEST_F(RescueTest, TheBackKeyDeclines) {
    Trip();
    scene->input.Queue(platform::Input::EventType::Back);
    // Queued input is handled in the next frame, and that works although the game time stands
    // still.
    Frames(1);
    EXPECT_TRUE(gameplay().isGameOver);
    EXPECT_FALSE(OfferOpen());
}

TEST_F(RescueTest, ARescueTakenBeforeTheAppClosedIsNotOfferedAgain) {
    auto store = std::make_unique<platform::PreferenceStore>(":memory:");
    store->SetString("ActiveCubesList", "");
    store->SetInt("TotalFreeRescueDone", 1);
    // Replaces the scene that SetUp built. The store is filled beforehand because the count is
    // read from it at the start.
    Build(std::move(store));
    Seconds(1.0);
    Trip();
    EXPECT_TRUE(gameplay().isGameOver);
    EXPECT_FALSE(OfferOpen());
}

}  // namespace
