// The audio facility: clips, the speaker component and its clock, the record of what was
// played, and a device that never stops a run without sound hardware.

#include <cstdlib>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio_test_support.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/pcm_file.h"
#include "support/temp_dir.h"

namespace {

using platform::AudioClipRef;
using platform::AudioRecord;
using platform::AudioSource;
using platform::ClipKind;
using testing::ElementsAre;

// Drives one audio source on a test scene with short tones written to a temporary directory, and
// follows its clock by letting scene time pass. What was played is read from a static record,
// which the fixture clears first so that earlier tests leave no names in it. The plain tests at
// the end need no scene: they compare the length of sound files with their decoded sound and check
// the record of haptic pulses.
class AudioSourceTest : public platform::SceneTest {
  protected:
    AudioSourceTest() { AudioRecord::Clear(); }

    // The file is named after the clip, so two tones of the same name in one test would share a
    // path.
    AudioClipRef Tone(const std::string& name, double seconds, ClipKind kind = ClipKind::Effect) {
        const std::string path = dir.File(name + ".wav");
        audio_test::WriteTone(path, seconds);
        return platform::LoadAudioClip(name, path, kind);
    }
    // Creates the speaker on first use and returns the same one afterwards, so a test that loops
    // keeps working on one source.
    AudioSource& Source() {
        if (!source) source = &scene.CreateObject("Speaker").AddComponent<AudioSource>();
        return *source;
    }

    TempDir dir;
    AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, AClipPlaysOnRealTimeToItsEnd) {
    // Both kinds must keep the same clock, whichever way the clip was loaded.
    for (ClipKind kind : {ClipKind::Effect, ClipKind::Music}) {
        AudioSource& s = Source();
        s.clip = Tone(kind == ClipKind::Music ? "song" : "beep", 1.0, kind);
        ASSERT_DOUBLE_EQ(s.clip->length, 1.0);
        s.Play();
        scene.time.timeScale = 0.0f;  // the game held still: its sound goes on
        Seconds(0.5);
        EXPECT_TRUE(s.IsPlaying());
        EXPECT_NEAR(s.Time(), 0.5, 1e-6);
        EXPECT_NEAR(s.Remaining(), 0.5, 1e-6);
        Seconds(0.5);
        EXPECT_FALSE(s.IsPlaying());
        EXPECT_EQ(s.CurrentClip(), s.clip);  // still holds what it played
        EXPECT_EQ(s.Remaining(), 0.0);
        // The scene is shared by both rounds, so the time scale is put back for the next one.
        scene.time.timeScale = 1.0f;
    }
}

TEST_F(AudioSourceTest, PauseHoldsThePlaceAndPlayStartsAgainFromTheBeginning) {
    AudioSource& s = Source();
    s.clip = Tone("song", 2.0, ClipKind::Music);
    s.Play();
    Seconds(0.5);
    s.Pause();
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_TRUE(s.IsPaused());
    Seconds(3.0);
    // The three seconds of pause do not count: the place stays at 0.5, and one more second after
    // UnPause makes 1.5.
    EXPECT_NEAR(s.Time(), 0.5, 1e-6);
    s.UnPause();
    Seconds(1.0);
    EXPECT_NEAR(s.Time(), 1.5, 1e-6);
    s.Play();
    // Play is not a resume: it goes back to 0 even though the source was at 1.5.
    EXPECT_EQ(s.Time(), 0.0);
    EXPECT_TRUE(s.IsPlaying());
    s.Stop();
    EXPECT_FALSE(s.IsPlaying() || s.IsPaused());
    s.UnPause();  // nothing to go on with
    EXPECT_FALSE(s.IsPlaying());
}

TEST_F(AudioSourceTest, ALoopWrapsAndDisablingStops) {
    AudioSource& s = Source();
    s.clip = Tone("tick", 0.5);
    s.loop = true;
    s.Play();
    Seconds(1.25);
    EXPECT_TRUE(s.IsPlaying());
    // 1.25 seconds are two full rounds of 0.5 and 0.25 into the third.
    EXPECT_NEAR(s.Time(), 0.25, 1e-6);
    s.gameObject().SetActive(false);
    s.gameObject().SetActive(true);
    // Enabling the object again does not bring the loop back; it would take a new Play.
    EXPECT_FALSE(s.IsPlaying());
}

TEST_F(AudioSourceTest, OneShotsOverlapLeaveThePlayAloneAndAreRecordedInOrder) {
    AudioSource& s = Source();
    s.clip = Tone("song", 2.0, ClipKind::Music);
    const AudioClipRef hit = Tone("hit", 0.2);
    const AudioClipRef ping = Tone("ping", 0.2);
    s.Play();
    s.PlayOneShot(hit);
    s.PlayOneShot(ping);
    s.PlayOneShot(hit);
    s.Pause();
    s.PlayOneShot(nullptr);
    // Names are recorded when playing starts, so the later pause removes nothing, and the null
    // one-shot adds no entry.
    EXPECT_THAT(AudioRecord::Names(), ElementsAre("song", "hit", "ping", "hit"));
    EXPECT_TRUE(s.IsPaused());
    // Names only looks, TakeNames also empties the record, which is why the count is zero
    // afterwards.
    EXPECT_THAT(AudioRecord::TakeNames(), ElementsAre("song", "hit", "ping", "hit"));
    EXPECT_EQ(AudioRecord::Count(), 0u);
}

TEST_F(AudioSourceTest, AMissingOrDamagedFileIsASilentClipLoggedOnce) {
    {
        // The array holds zero bytes, so it is written with an explicit length; a plain text write
        // would stop at the first zero. The -1 leaves out the terminator that the compiler adds.
        static const char bytes[] = "RIFF\x10\0\0\0WAVEjunkjunkjunk";
        std::ofstream(dir.File("damaged.wav"), std::ios::binary).write(bytes, sizeof bytes - 1);
    }
    for (const std::string file : {"missing.ogg", "damaged.wav"}) {
        platform::Log::TakeRecent();
        const AudioClipRef clip =
            platform::LoadAudioClip("broken", dir.File(file), ClipKind::Music);
        // The second load of the same path must stay silent, so one log line is expected for two
        // loads.
        platform::LoadAudioClip("broken", dir.File(file), ClipKind::Music);
        const auto log = platform::Log::TakeRecent();
        ASSERT_EQ(log.size(), 1u) << file;
        EXPECT_NE(log[0].find(file), std::string::npos);
        EXPECT_EQ(clip->length, 0.0);
        EXPECT_EQ(clip->native, nullptr);

        // Playing it is safe: it is recorded, and over in the next frame.
        AudioSource& s = Source();
        s.clip = clip;
        s.Play();
        Frames(2);
        EXPECT_FALSE(s.IsPlaying());
    }
    // One entry for each of the two files: a clip without sound is still recorded as played.
    EXPECT_THAT(AudioRecord::Names(), ElementsAre("broken", "broken"));
}

TEST_F(AudioSourceTest, ARunWithoutAWindowMixesIntoTheDummyDriver) {
    // With the variable set, the driver is the choice of whoever runs the tests, and the expected
    // name would not hold.
    if (std::getenv("SDL_AUDIODRIVER")) GTEST_SKIP() << "SDL_AUDIODRIVER chooses the driver";
    EXPECT_TRUE(platform::AudioDevice::EnsureOpen());
    EXPECT_EQ(platform::AudioDevice::DriverName(), "dummy");
    // a clip the mixer can play is decoded into it
    EXPECT_NE(Tone("beep", 0.1)->native, nullptr);
}

TEST(SoundFiles, HeaderLengthsMatchTheDecodedSound) {
    const std::string assets = CUBE_ASSETS_DIR;
    for (const std::string file : {"/audio/music/lazy_orbit.ogg", "/audio/sfx/game_over.wav",
                                   "/audio/sfx/rescue_countdown.ogg"}) {
        const auto pcm = platform::ReadPcmFile(assets + file);
        ASSERT_TRUE(pcm) << file;
        // The length found without decoding has to agree with the decoded one to within 0.01
        // seconds, for both Ogg and WAV files.
        EXPECT_NEAR(platform::SoundFileSeconds(assets + file), pcm->Seconds(), 0.01) << file;
    }
    // An existing file that is no sound gives no samples, and a missing file has length 0 instead
    // of failing.
    EXPECT_FALSE(platform::ReadPcmFile(assets + "/ui/toggle_on.png"));
    EXPECT_EQ(platform::SoundFileSeconds(assets + "/nothing.ogg"), 0.0);
}

TEST(Haptics, PulsesPassTheSwitchAndAreRecordedInOrder) {
    // The switch and the record are static, so they are reset here in case an earlier test left
    // pulses behind.
    platform::Haptics::Reset();
    EXPECT_TRUE(platform::Haptics::Enabled());
    platform::Haptics::Play(platform::HapticPulse::MediumImpact);
    platform::Haptics::SetEnabled(false);
    platform::Haptics::Play(platform::HapticPulse::Selection);
    platform::Haptics::SetEnabled(true);
    platform::Haptics::Play(platform::HapticPulse::Success);
    const auto pulses = platform::Haptics::TakePulses();
    ASSERT_EQ(pulses.size(), 3u);
    EXPECT_STREQ(platform::HapticPulseName(pulses[0].kind), "MediumImpact");
    EXPECT_STREQ(platform::HapticPulseName(pulses[1].kind), "Selection");
    EXPECT_STREQ(platform::HapticPulseName(pulses[2].kind), "Success");
    EXPECT_TRUE(pulses[0].felt);
    // A pulse played while the switch is off is still recorded, only marked as not felt, so the
    // list keeps all three in order.
    EXPECT_FALSE(pulses[1].felt);
    EXPECT_TRUE(pulses[2].felt);
    EXPECT_TRUE(platform::Haptics::Pulses().empty());
}

}  // namespace
