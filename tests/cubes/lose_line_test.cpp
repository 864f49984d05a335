// The lose line: a settled cube in it ends the game or opens the rescue offer, and a cube that
// stays in it is taken out of play, so that it neither merges nor trips the line again.

#include <gtest/gtest.h>

#include "cubes/lose_trigger.h"
#include "support/game_scene_fixture.h"
#include "ui/ui_controller.h"

namespace {

constexpr glm::vec3 kInTheLine{-1.5f, 0.98f, 2.3f};

class LoseLineTest : public GameSceneFixture {
  protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        Seconds(1.0);
    }
    LoseTrigger& MainLine() const {
        for (platform::GameObject* o : ActiveObjectsNamed("Lose Line"))
            if (auto* l = o->GetComponent<LoseTrigger>(); l && l->platformType == 0) return *l;
        throw std::logic_error("no main lose line");
    }
    bool OfferOpen() const { return UIController::Instance->rescueScreen->Shown(); }
};

TEST_F(LoseLineTest, ACubeSettlingInsideTheLineTripsItOnTheNextStepAndLeavesPlay) {
    // it rolled in while still flying: entering does nothing
    CubeController& cube = PlaceBoardCube(9, kInTheLine);
    cube.gameObject().tag = "Throwing";
    Seconds(0.2);
    ASSERT_FALSE(OfferOpen());
    ASSERT_TRUE(MainLine().Armed());

    cube.gameObject().tag = "Onboard";  // it settles there
    Frames(2);
    EXPECT_TRUE(OfferOpen()) << "the first trip of a game offers a rescue";
    EXPECT_EQ(cube.gameObject().tag, "Untagged") << "a cube staying in the line leaves play";
    EXPECT_FALSE(MainLine().Armed()) << "the line fires once";
}

TEST_F(LoseLineTest, WhileTheCountdownRunsACubeStayingInTheLineLosesItsTagAndStartsNothing) {
    gameplay().countdownStarted = true;  // an offer is open already
    CubeController& cube = PlaceBoardCube(9, kInTheLine);
    ASSERT_EQ(cube.gameObject().tag, "Onboard");
    Frames(3);
    EXPECT_EQ(cube.gameObject().tag, "Untagged");
    EXPECT_FALSE(gameplay().isGameOver);
    EXPECT_FALSE(OfferOpen()) << "no second offer";
    EXPECT_TRUE(MainLine().Armed()) << "the countdown's own line stays armed for after a rescue";
}

}  // namespace
