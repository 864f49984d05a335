// The merge sounds: which clip a merge plays, and when they are silent.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio_test_support.h"
#include "scene/audio_builder.h"

namespace {

using audio_test::AudioGameTest;
using testing::ElementsAre;
using testing::IsEmpty;

TEST(ComboIndex, CyclesThroughTenClipsFromTheSmallestMerge) {
    // merged cube 4, 8, ..., 8192: phases 2 to 13
    const int expected[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1};
    for (int phase = 2; phase <= 13; ++phase)
        EXPECT_EQ(ComboSoundsManager::ComboIndex(phase), expected[phase - 2]) << "phase " << phase;
    EXPECT_EQ(ComboSoundsManager::ComboIndex(22), 0);
}

TEST_F(AudioGameTest, EachComboIndexPlaysItsOwnClip) {
    Start();
    ASSERT_GE(combos().comboSoundsList.size(), 10u);
    combos().PlayComboSound(ComboSoundsManager::ComboIndex(12));  // 4096 sounds like 4
    combos().PlayComboSound(ComboSoundsManager::ComboIndex(2));
    combos().PlayComboSound(9);
    EXPECT_THAT(TakePlayed(), ElementsAre("combo_01", "combo_01", "combo_10"));

    platform::Log::TakeRecent();
    combos().PlayComboSound(-1);
    combos().PlayComboSound(int(combos().comboSoundsList.size()));
    EXPECT_THAT(Played(), IsEmpty());
    EXPECT_EQ(platform::Log::TakeRecent().size(), 2u);
}

TEST_F(AudioGameTest, TheComboSoundsFollowTheSoundSettingNotTheMusic) {
    Start();
    manager().ToggleMusicStatus();
    combos().PlayComboSound(0);
    manager().ToggleSoundStatus();
    combos().PlayComboSound(1);
    manager().ToggleSoundStatus();
    combos().PlayComboSound(2);
    EXPECT_THAT(Played(), ElementsAre("combo_01", "combo_03"));
}

// In the game scene the combo sounds wake after the audio manager has announced a stored
// "sound off"; they read the setting themselves.
TEST_F(AudioGameTest, AStoredSoundOffSilencesTheComboSoundsFromTheStart) {
    Start({{"isSoundEnabled", 0}});
    for (int i = 0; i < 10; ++i) combos().PlayComboSound(i);
    EXPECT_THAT(Played(), IsEmpty());
    EXPECT_FALSE(combos().SoundEnabled());
}

// Whichever of the two wakes first, a stored "off" reaches the combo sounds.
TEST(ComboSoundsStart, AStoredSoundOffReachesThemWhicheverWakesFirst) {
    platform::Log::SetEcho(false);
    for (bool combosFirst : {true, false}) {
        platform::Scene scene;
        scene.Prefs().SetInt("isSoundEnabled", 0);
        platform::GameObject& combosObject = scene.CreateObject("ComboSoundsManager");
        combosObject.AddComponent<platform::AudioSource>();
        platform::GameObject& managerObject = scene.CreateObject("AudioManager");
        if (combosFirst) combosObject.AddComponent<ComboSoundsManager>();
        managerObject.AddComponent<AudioManager>();
        if (!combosFirst) combosObject.AddComponent<ComboSoundsManager>();
        EXPECT_FALSE(ComboSoundsManager::Instance->SoundEnabled())
            << "combos first " << combosFirst;
    }
}

}  // namespace
