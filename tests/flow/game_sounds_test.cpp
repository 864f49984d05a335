// What the game plays and pulses as it is played: the throw, the merges' combo sounds, a hit,
// a game over, and a click for every button.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/audio/audio_record.h"
#include "platform/haptics/haptics.h"
#include "support/game_scene_fixture.h"
#include "ui/ui_controller.h"

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;

class GameSoundsTest : public GameSceneFixture {
  protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        Seconds(1.0);
        platform::AudioRecord::Clear();
        platform::Haptics::TakePulses();
    }
    static std::vector<std::string> Played() { return platform::AudioRecord::TakeNames(); }
    static std::vector<platform::HapticPulse> Pulses() {
        std::vector<platform::HapticPulse> kinds;
        for (const auto& p : platform::Haptics::TakePulses()) kinds.push_back(p.kind);
        return kinds;
    }
};

TEST_F(GameSoundsTest, AThrowSoundsAndPulsesOnce) {
    ThrowFrom(0.0f);
    EXPECT_THAT(Played(), Contains(HasSubstr("throw")));
    EXPECT_THAT(Pulses(), ElementsAre(platform::HapticPulse::MediumImpact));
}

TEST_F(GameSoundsTest, MergesPlayTheirComboSoundAndOnePulseEveryHalfSecond) {
    for (int phase : {3, 12}) {
        CubeController& a = PlaceBoardCube(phase - 1, {-1.0f, 0.98f, 10.0f});
        CubeController& b = PlaceBoardCube(phase - 1, {1.0f, 0.98f, 10.0f});
        gameplay().MergeCubes(phase, &a, &b, {-1.0f, 0.98f, 10.0f}, false);
        Seconds(0.35);  // the merged pair is forgotten; the pulse still cools down
    }
    // a merge into 3 is the second combo sound, into 12 the first
    const auto played = Played();
    EXPECT_THAT(played, Contains("combo_01"));
    EXPECT_THAT(played, Contains("combo_02"));
    EXPECT_THAT(Pulses(), ElementsAre(platform::HapticPulse::Selection));
}

TEST_F(GameSoundsTest, TheButtonsClickAndAGameOverSoundsItsEnd) {
    UIController& ui = *UIController::Instance;
    ui.OnRetryLevelButtonPressed();
    ui.OnWarningAcceptButtonPressed();
    const auto played = Played();
    EXPECT_EQ(std::count_if(played.begin(), played.end(),
                            [](const std::string& n) { return n.find("click") != n.npos; }),
              2);
    EXPECT_THAT(played, Contains(HasSubstr("game_over")));
}

}  // namespace
