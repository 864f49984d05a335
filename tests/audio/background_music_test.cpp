// The playlist: its first start, the order of tracks, pauses with the music setting, and a
// playlist that must not fall silent for the rest of the run.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio_test_support.h"
#include "scene/audio_builder.h"
#include "support/temp_dir.h"

namespace {

using platform::AudioRecord;
using testing::ElementsAre;
using testing::IsEmpty;

// A scene with the audio controllers and the switches, and short stand-in tracks.
class MusicTest : public platform::SceneTest {
  protected:
    void Make(const std::vector<std::pair<std::string, double>>& tracks, bool musicOn = true) {
        scene.Prefs().SetInt("isMusicEnabled", musicOn ? 1 : 0);
        BuildAudioControllers(scene);
        std::vector<platform::AudioClipRef> list;
        for (const auto& [name, seconds] : tracks) {
            audio_test::WriteTone(dir.File(name + ".wav"), seconds);
            list.push_back(
                platform::LoadAudioClip(name, dir.File(name + ".wav"), platform::ClipKind::Music));
        }
        BackgroundMusic::Instance->SetPlaylist(list);
        BuildAudioToggles(scene, card);
        Frames(1);
    }
    BackgroundMusic& music() const { return *BackgroundMusic::Instance; }
    const platform::AudioSource& source() const { return *music().Source(); }
    std::string Playing() const { return source().IsPlaying() ? source().CurrentClip()->name : ""; }
    /// What the music switch does, without its click.
    void SetMusic(bool on) {
        if (AudioManager::Instance->isMusicEnabled != on)
            AudioManager::Instance->ToggleMusicStatus();
    }
    /// Runs until `name` starts playing; the game time it started at, or -1.
    double RunUntilStarts(const std::string& name, double maxSeconds) {
        for (int i = 0; i < platform::FramesIn(maxSeconds); ++i) {
            Frames(1);
            if (Playing() == name && source().Time() == 0.0) return scene.time.time;
        }
        return -1.0;
    }
    std::vector<std::string> MusicLog() {
        std::vector<std::string> out;
        for (const std::string& l : platform::Log::TakeRecent())
            if (l.find("Music") != std::string::npos || l.find("wait") == 0) out.push_back(l);
        return out;
    }

    platform::Widget card{"card"};  // holds the switches' widgets
    TempDir dir;
};

TEST_F(MusicTest, TheFirstTrackStartsFiveSecondsOfGameTimeAfterTheSceneStarts) {
    Make({{"a", 3.0}, {"b", 3.0}});
    const std::string selected = music().SelectedTrack()->name;
    Seconds(2.0);
    scene.time.timeScale = 0.0f;  // a frozen screen holds the start back
    Seconds(3.0);
    EXPECT_EQ(Playing(), "");
    scene.time.timeScale = 1.0f;
    Seconds(2.9);
    EXPECT_EQ(Playing(), "");
    Seconds(0.2);
    EXPECT_EQ(Playing(), selected);
    EXPECT_TRUE(music().NextTrackPending());
    EXPECT_THAT(AudioRecord::Names(), ElementsAre(selected));
}

TEST_F(MusicTest, TwoTracksAlternateEachASecondAfterThePreviousEnds) {
    Make({{"a", 2.0}, {"b", 3.0}});
    std::vector<std::string> order;
    std::vector<double> starts;
    std::string last;
    for (int i = 0; i < platform::FramesIn(30.0); ++i) {
        Frames(1);
        if (source().IsPlaying() && source().Time() == 0.0) {
            order.push_back(source().CurrentClip()->name);
            starts.push_back(scene.time.time);
        }
    }
    ASSERT_GE(order.size(), 5u);
    for (size_t k = 1; k < order.size(); ++k) {
        EXPECT_NE(order[k], order[k - 1]);
        const double length = order[k - 1] == "a" ? 2.0 : 3.0;
        EXPECT_NEAR(starts[k] - starts[k - 1], length + 1.0, 2.5 / 60) << "track " << k;
    }
    EXPECT_EQ(AudioRecord::Names(), order);
}

TEST_F(MusicTest, EachChangeOfTrackIsLogged) {
    Make({{"a", 2.0}, {"b", 2.0}});
    const std::string first = music().SelectedTrack()->name;
    const std::string second = first == "a" ? "b" : "a";
    platform::Log::TakeRecent();
    ASSERT_GT(RunUntilStarts(second, 10.0), 0.0);
    EXPECT_THAT(MusicLog(), ElementsAre("Music Started: " + first, "waitForClipRemainingTime: 2",
                                        "Music Ended", "New Music Selected: " + second,
                                        "Music Started: " + second, "waitForClipRemainingTime: 2"));
}

TEST_F(MusicTest, AThreeTrackPlaylistNeverRepeatsATrackAtOnce) {
    Make({{"a", 1.0}, {"b", 1.0}, {"c", 1.0}});
    Seconds(5.0 + 2.0 * 40);
    const std::vector<std::string> played = AudioRecord::Names();
    ASSERT_GE(played.size(), 35u);
    for (size_t k = 1; k < played.size(); ++k) EXPECT_NE(played[k], played[k - 1]);
    for (const char* t : {"a", "b", "c"})
        EXPECT_GE(std::count(played.begin(), played.end(), t), 5) << t;
}

TEST_F(MusicTest, MusicOffPausesTheTrackWhereItIsAndOnGoesOnFromThere) {
    Make({{"a", 4.0}, {"b", 4.0}});
    Seconds(6.0);
    const std::string track = Playing();
    ASSERT_FALSE(track.empty());
    SetMusic(false);
    const double at = source().Time();
    EXPECT_TRUE(source().IsPaused());
    Seconds(1.0);
    EXPECT_EQ(source().Time(), at);
    SetMusic(true);
    EXPECT_EQ(Playing(), track);
    Seconds(0.5);
    EXPECT_NEAR(source().Time(), at + 0.5, 1e-6);
    EXPECT_EQ(AudioRecord::Count(), 1u);  // resumed, not started again
}

// The track's remaining time is counted while it stands paused; the next track still has to
// wait for the track's real end, or the playlist stops for good.
TEST_F(MusicTest, APauseLongerThanTheRestOfTheTrackDoesNotEndThePlaylist) {
    Make({{"a", 3.0}, {"b", 2.0}});
    Seconds(6.0);  // one second into the first track
    const std::string first = Playing();
    const std::string second = first == "a" ? "b" : "a";
    SetMusic(false);
    Seconds(5.0);  // the first track's timer runs out meanwhile
    SetMusic(true);
    const double resumed = scene.time.time;
    const double rest = source().Remaining();
    const double next = RunUntilStarts(second, 10.0);
    ASSERT_GT(next, 0.0) << "the playlist fell silent";
    EXPECT_NEAR(next - resumed, rest + 1.0, 2.5 / 60);
    EXPECT_GT(RunUntilStarts(first, 10.0), 0.0);
}

TEST_F(MusicTest, MusicOffAtTheStartPlaysNothingUntilTurnedOnThenTheSelectedTrackFromItsStart) {
    Make({{"a", 2.0}, {"b", 2.0}}, false);
    const std::string selected = music().SelectedTrack()->name;
    Seconds(12.0);
    EXPECT_EQ(Playing(), "");
    EXPECT_FALSE(music().NextTrackPending());
    EXPECT_THAT(AudioRecord::Names(), IsEmpty());

    SetMusic(true);
    EXPECT_EQ(Playing(), selected);
    EXPECT_EQ(source().Time(), 0.0);
    EXPECT_TRUE(music().NextTrackPending());
    EXPECT_GT(RunUntilStarts(selected == "a" ? "b" : "a", 4.0), 0.0);
}

TEST_F(MusicTest, MusicOffBetweenTracksStartsTheNextOneOnlyWhenTurnedOn) {
    Make({{"a", 2.0}, {"b", 2.0}});
    Seconds(5.0 + 2.5);  // the first track is over, the next is due in half a second
    const std::string first = music().SelectedTrack()->name;
    const std::string second = first == "a" ? "b" : "a";
    ASSERT_EQ(Playing(), "");
    SetMusic(false);
    Seconds(3.0);
    EXPECT_EQ(Playing(), "");
    EXPECT_EQ(music().SelectedTrack()->name, second);
    EXPECT_FALSE(music().NextTrackPending());
    SetMusic(true);
    EXPECT_EQ(Playing(), second);  // the new choice from its start, not the old track again
    EXPECT_EQ(source().Time(), 0.0);
    EXPECT_TRUE(music().NextTrackPending());
    EXPECT_THAT(AudioRecord::Names(), ElementsAre(first, second));
}

}  // namespace
