// The sound, music and vibration switches of the settings screen, tapped as a player does.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio_test_support.h"
#include "scene/audio_builder.h"

namespace {

using audio_test::AudioGameTest;
using testing::ElementsAre;
using testing::IsEmpty;

TEST_F(AudioGameTest, TheSwitchesAnswerOnlyWhileTheSettingsScreenIsOpen) {
    Start();
    // TapSwitch throws when the switch's widget can't be found, so false here means the widget
    // exists but the click did not land on it.
    EXPECT_FALSE(TapSwitch("sound"));
    EXPECT_TRUE(manager().isSoundEnabled);
    OpenSettings();
    EXPECT_TRUE(TapSwitch("sound"));
    EXPECT_FALSE(manager().isSoundEnabled);
}

// Both results come from one order of steps: the click is asked for before the setting flips.
// Turning off, sound is still on and the click is heard; turning on, sound is still off and it is
// not.
TEST_F(AudioGameTest, TurningSoundOffStillClicksAndTurningItOnDoesNot) {
    Start();
    OpenSettings();
    TapSwitch("sound");
    EXPECT_THAT(TakePlayed(), ElementsAre("click"));
    TapSwitch("sound");
    EXPECT_THAT(TakePlayed(), IsEmpty());
    EXPECT_TRUE(manager().isSoundEnabled);
    // The fallback of -1 tells a stored 1 from a key that was never written.
    EXPECT_EQ(prefs().GetInt("isSoundEnabled", -1), 1);
}

TEST_F(AudioGameTest, WithSoundSwitchedOffEveryEffectAndMergeIsSilentWhateverTheMusic) {
    Start();
    OpenSettings();
    TapSwitch("sound");
    TakePlayed();
    // Music is on after Start, so the first tap turns it off and the second turns it on again; the
    // assertion below stops the test if that start ever changes.
    for (bool musicOn : {false, true}) {
        TapSwitch("music");  // no click: sound is off
        ASSERT_EQ(manager().isMusicEnabled, musicOn);
        TakePlayed();  // music on starts a track, which is no effect
        manager().PlayButtonClickSound();
        manager().PlayCubeHitSound();
        manager().PlayThrowCubeSound();
        manager().PlayGameOverSound();
        // Phases 2 to 13 give the indices 0 to 9 and then 0 and 1, so each of the ten combo clips
        // is asked for at least once.
        for (int phase = 2; phase < 14; ++phase)
            combos().PlayComboSound(ComboSoundsManager::ComboIndex(phase));
        EXPECT_THAT(Played(), IsEmpty()) << "music " << (musicOn ? "on" : "off");
    }
    TapSwitch("sound");
    combos().PlayComboSound(3);
    // Index 3 plays combo_04, as the clip names count from one. A lone entry also shows that
    // switching sound back on added no click.
    EXPECT_THAT(TakePlayed(), ElementsAre("combo_04"));
}

TEST_F(AudioGameTest, TheKnobSlidesInATenthOfASecondAndTheBackgroundFollowsWhenItArrives) {
    Start();
    OpenSettings();
    SoundButton& sound = Toggle<SoundButton>();
    ASSERT_FLOAT_EQ(sound.knobImage->anchoredPosition.x, SettingToggle::kKnobOnX);
    scene->time.timeScale = 0.0f;  // the switch answers on real time
    TapSwitch("sound");
    // TapSwitch has already run one frame, so the knob is read on the third frame of its slide,
    // before it can reach either end.
    Frames(2);
    const float halfway = sound.knobImage->anchoredPosition.x;
    EXPECT_LT(halfway, SettingToggle::kKnobOnX);
    EXPECT_GT(halfway, SettingToggle::kKnobOffX);
    // The background still shows the on picture while the knob travels; it changes on arrival, not
    // on the tap.
    EXPECT_EQ(sound.switchImage->sprite, sound.onIcon);
    Seconds(0.1);
    EXPECT_FLOAT_EQ(sound.knobImage->anchoredPosition.x, SettingToggle::kKnobOffX);
    EXPECT_EQ(sound.switchImage->sprite, sound.offIcon);

    // A second tap during the slide turns the knob back and ends on the on side.
    TapSwitch("sound");
    // This pair starts from off: the first tap sends the knob towards on, the second reverses it a
    // frame later, and it settles back at off.
    TapSwitch("sound");
    Seconds(0.15);
    EXPECT_FLOAT_EQ(sound.knobImage->anchoredPosition.x, SettingToggle::kKnobOffX);
    EXPECT_EQ(sound.switchImage->sprite, sound.offIcon);
    TapSwitch("sound");
    Seconds(0.15);
    EXPECT_FLOAT_EQ(sound.knobImage->anchoredPosition.x, SettingToggle::kKnobOnX);
    EXPECT_EQ(sound.switchImage->sprite, sound.onIcon);
}

TEST_F(AudioGameTest, StoredOffSettingsShowOffFromTheStart) {
    // A stored 2 is neither of the usual values, and the music switch shows it as off. Vibration
    // is left out of the store to check that a missing key means on.
    Start({{"isSoundEnabled", 0}, {"isMusicEnabled", 2}});
    // Longer than a knob's slide, so the positions below are final ones.
    Seconds(0.2);
    EXPECT_FALSE(Toggle<SoundButton>().ShowsOn());
    EXPECT_EQ(Toggle<SoundButton>().switchImage->sprite, Toggle<SoundButton>().offIcon);
    EXPECT_FLOAT_EQ(Toggle<MusicButton>().knobImage->anchoredPosition.x, SettingToggle::kKnobOffX);
    EXPECT_TRUE(Toggle<VibrationButton>().ShowsOn());
    EXPECT_FLOAT_EQ(Toggle<VibrationButton>().knobImage->anchoredPosition.x,
                    SettingToggle::kKnobOnX);
}

TEST_F(AudioGameTest, DisablingAndEnablingASwitchLeavesItExactlyOneSubscription) {
    Start();
    // The two arrays run in step: toggles[i] must be the subscriber of events[i]. The events are
    // static members, shared by whatever listens, so a subscription left behind would not vanish
    // with a switch's state.
    SettingToggle* toggles[] = {&Toggle<SoundButton>(), &Toggle<MusicButton>(),
                                &Toggle<VibrationButton>()};
    SettingEvent* events[] = {&AudioManager::OnSoundStatusChangedEvent,
                              &AudioManager::OnMusicStatusChangedEvent,
                              &AudioManager::OnVibrationStatusChangedEvent};
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k) {
            toggles[i]->gameObject().SetActive(false);
            EXPECT_EQ(events[i]->CountOf(toggles[i]), 0u);
            toggles[i]->gameObject().SetActive(true);
        }
        // The component's own enabled flag is a second way in and out, beside the object's active
        // state. A count of exactly 1 after three rounds of one and one of the other shows that
        // nothing piled up or got lost.
        toggles[i]->SetEnabled(false);
        toggles[i]->SetEnabled(true);
        EXPECT_EQ(events[i]->CountOf(toggles[i]), 1u);
    }
}

TEST_F(AudioGameTest, VibrationOffSilencesEveryPulseAndOnMakesThemFeltAtOnce) {
    Start({{"isVibrationEnabled", 0}});
    EXPECT_FALSE(platform::Haptics::Enabled());
    platform::Haptics::Play(platform::HapticPulse::MediumImpact);
    platform::Haptics::Play(platform::HapticPulse::Selection);
    for (const auto& p : platform::Haptics::TakePulses()) EXPECT_FALSE(p.felt);

    OpenSettings();
    TapSwitch("vibration");
    EXPECT_TRUE(platform::Haptics::Enabled());
    platform::Haptics::Play(platform::HapticPulse::Success);
    // The loop above emptied the record, so a single pulse here also shows that opening the
    // settings and tapping the switch gave none of their own.
    const auto pulses = platform::Haptics::TakePulses();
    ASSERT_EQ(pulses.size(), 1u);
    EXPECT_EQ(pulses[0].kind, platform::HapticPulse::Success);
    EXPECT_TRUE(pulses[0].felt);
    EXPECT_FALSE(pulses[0].rumbled);  // no controller in a run without a window

    TapSwitch("vibration");
    EXPECT_FALSE(platform::Haptics::Enabled());
    EXPECT_EQ(prefs().GetInt("isVibrationEnabled", -1), 0);
}

// Before any vibration switch is enabled the facility keeps its own state, on; the first
// switch to be enabled brings it in line with the setting.
TEST(VibrationSwitch, FollowsTheSettingFromTheFirstEnabledToggleOn) {
    platform::Log::SetEcho(false);
    platform::Widget card("card");  // outlives the scene, whose switches point into it
    platform::Scene scene;
    scene.Prefs().SetInt("isVibrationEnabled", 0);
    BuildAudioControllers(scene);
    // With the controllers alone, a frame is enough for the manager to read the stored 0, yet the
    // haptics stay as they were.
    scene.Frame(platform::kTestFrame);
    EXPECT_FALSE(AudioManager::Instance->isVibrationEnabled);
    EXPECT_TRUE(platform::Haptics::Enabled());

    // No frame runs between this call and the check, so a switch has to pass the setting on while
    // it is being enabled, not on a later update.
    BuildAudioToggles(scene, card);
    EXPECT_FALSE(platform::Haptics::Enabled());
}

}  // namespace
