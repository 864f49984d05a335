// What the state dump shows of the audio: settings, the music, the switches, and what was
// played and pulsed since the previous dump.

#include <gtest/gtest.h>

#include "audio/audio_dump.h"
#include "audio_test_support.h"

namespace {

using audio_test::AudioGameTest;
using nlohmann::json;

// Plays sounds, pulses and music, and checks three dumps taken in a row. Each dump hands over what
// was recorded since the one before, so the order of actions and dumps decides what each list
// holds. Music starts switched off, which keeps a track name out of the first list.
TEST_F(AudioGameTest, TheDumpListsWhatWasPlayedAndPulsedSinceThePreviousOne) {
    Start({{"isMusicEnabled", 0}});
    OpenSettings();
    TapSwitch("sound");
    // The tap turned the sound off; this turns it on again, or the combo sound below would not be
    // heard.
    manager().ToggleSoundStatus();
    // The index counts from zero, so 4 plays combo_05.
    combos().PlayComboSound(4);
    platform::Haptics::Play(platform::HapticPulse::Selection);

    const json first = DumpAudio(*scene);
    EXPECT_EQ(first["audio"]["driver"], "dummy");
    EXPECT_EQ(first["audio"]["played"], json::array({"click", "combo_05"}));
    EXPECT_EQ(first["haptics"]["pulses"],
              json::parse(R"([{"kind":"Selection","felt":true,"rumbled":false}])"));
    EXPECT_EQ(first["AudioManager"]["isMusicEnabled"], false);
    EXPECT_EQ(first["ComboSoundsManager"]["isSoundEnabled"], true);
    EXPECT_EQ(first["MusicButton"]["on"], false);
    EXPECT_EQ(first["BackgroundMusic"]["clip"], nullptr);
    EXPECT_EQ(first["BackgroundMusic"]["BGMusicsList"].size(), 3u);

    // Nothing happened in between, so the lists are empty: the first dump took the entries with
    // it.
    const json second = DumpAudio(*scene);
    EXPECT_TRUE(second["audio"]["played"].empty());
    EXPECT_TRUE(second["haptics"]["pulses"].empty());

    TapSwitch("music");
    Seconds(0.5);
    const json third = DumpAudio(*scene);
    // Which track comes first is not fixed, so its name is read from the dump and compared with
    // the other fields.
    const std::string track = third["BackgroundMusic"]["selectedBgMusic"];
    EXPECT_EQ(third["audio"]["played"], json::array({"click", track}));
    EXPECT_EQ(third["BackgroundMusic"]["clip"], track);
    EXPECT_EQ(third["BackgroundMusic"]["isPlaying"], true);
    EXPECT_EQ(third["BackgroundMusic"]["nextTrackPending"], true);
    EXPECT_NEAR(third["BackgroundMusic"]["time"].get<double>(), 0.5, 0.02);
    EXPECT_EQ(third["MusicButton"]["knobX"], SettingToggle::kKnobOnX);
}

}  // namespace
