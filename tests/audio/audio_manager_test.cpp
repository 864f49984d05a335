// The audio settings as stored and announced, and the one-shot effects they gate.

#include <functional>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio_test_support.h"
#include "platform/scene/scene.h"

namespace {

using audio_test::AudioGameTest;
using testing::ElementsAre;
using testing::IsEmpty;

// `value` reaches the store only when `stored` is true; the "absent" case leaves the keys out, and
// its 0 is never read.
struct StoredCase {
    const char* label;
    bool stored;
    int value;
    bool on;
};

class StoredSetting : public AudioGameTest, public testing::WithParamInterface<StoredCase> {};

// 1 is on, any other value off; each of the three keys reads alike.
TEST_P(StoredSetting, ReadsOnlyOneAsOn) {
    const StoredCase& c = GetParam();
    // Without arguments Start writes none of the three keys, so this branch tests the default,
    // which is on, and not a stored 0, which would read as off.
    if (c.stored)
        Start({{"isSoundEnabled", c.value},
               {"isMusicEnabled", c.value},
               {"isVibrationEnabled", c.value}});
    else
        Start();
    EXPECT_EQ(manager().isSoundEnabled, c.on);
    EXPECT_EQ(manager().isMusicEnabled, c.on);
    EXPECT_EQ(manager().isVibrationEnabled, c.on);
}

// The label becomes part of the test's name, where GoogleTest takes no minus sign or space, hence
// "minusOne".
INSTANTIATE_TEST_SUITE_P(Values, StoredSetting,
                         testing::Values(StoredCase{"absent", false, 0, true},
                                         StoredCase{"one", true, 1, true},
                                         StoredCase{"zero", true, 0, false},
                                         StoredCase{"two", true, 2, false},
                                         StoredCase{"minusOne", true, -1, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(AudioGameTest, AStoredTwoIsOffAndOneToggleStoresOne) {
    Start({{"isSoundEnabled", 2}});
    ASSERT_FALSE(manager().isSoundEnabled);
    // The toggle flips the on/off state and not the stored number: 2 reads as off, so one toggle
    // gives on and stores 1, and the next stores 0.
    manager().ToggleSoundStatus();
    EXPECT_TRUE(manager().isSoundEnabled);
    // The fallback of -1 is a value no toggle writes, so a missing key can't pass for a stored 0
    // or 1.
    EXPECT_EQ(prefs().GetInt("isSoundEnabled", -1), 1);
    manager().ToggleSoundStatus();
    EXPECT_EQ(prefs().GetInt("isSoundEnabled", -1), 0);
}

TEST_F(AudioGameTest, TogglesStoreAndAnnounceTheNewValueToEachSettingsOwnEvent) {
    Start();
    std::vector<std::string> heard;
    int owner = 0;
    auto listen = [&](SettingEvent& e, const char* name) {
        // `name` is captured by value because the callback outlives this call of `listen`; `heard`
        // lives until the end of the test and can be held by reference.
        e.Subscribe(&owner, [&heard, name](bool v) {
            heard.push_back(std::string(name) + (v ? ":on" : ":off"));
        });
    };
    // Subscribing after Start keeps anything announced while the scene loads out of `heard`.
    listen(AudioManager::OnSoundStatusChangedEvent, "sound");
    listen(AudioManager::OnMusicStatusChangedEvent, "music");
    listen(AudioManager::OnVibrationStatusChangedEvent, "vibration");

    // Music is toggled twice with vibration in between, so the list shows both values of one
    // setting and the order across events. Music ends at 1, the other two at 0.
    manager().ToggleMusicStatus();
    manager().ToggleVibrationStatus();
    manager().ToggleMusicStatus();
    manager().ToggleSoundStatus();
    EXPECT_THAT(heard, ElementsAre("music:off", "vibration:off", "music:on", "sound:off"));
    EXPECT_EQ(prefs().GetInt("isMusicEnabled", -1), 1);
    EXPECT_EQ(prefs().GetInt("isVibrationEnabled", -1), 0);
    EXPECT_EQ(prefs().GetInt("isSoundEnabled", -1), 0);

    // The events are static and outlive this test, while the callbacks write to the local `heard`;
    // a subscription left behind would write to a dead vector on a later toggle.
    AudioManager::OnSoundStatusChangedEvent.Unsubscribe(&owner);
    AudioManager::OnMusicStatusChangedEvent.Unsubscribe(&owner);
    AudioManager::OnVibrationStatusChangedEvent.Unsubscribe(&owner);
}

// A bare manager, so that a listener can be in place before the settings are loaded.
class AudioStartup : public platform::SceneTest {
  protected:
    // Runs before `heard` is destroyed, so no static event keeps a callback into a fixture that is
    // gone.
    ~AudioStartup() override {
        for (SettingEvent* e : Events()) e->Unsubscribe(this);
    }
    // The order matters: the enabling test pairs these by index with its names sound, music,
    // vibration.
    static std::vector<SettingEvent*> Events() {
        return {&AudioManager::OnSoundStatusChangedEvent, &AudioManager::OnMusicStatusChangedEvent,
                &AudioManager::OnVibrationStatusChangedEvent};
    }
    std::vector<std::string> heard;
};

TEST_F(AudioStartup, EnablingAnnouncesOnlyTheSettingsThatAreOffInTheOrderSoundMusicVibration) {
    // The store has to be filled before AddComponent, which loads the settings and announces them
    // at once, with no frame run in between.
    scene.Prefs().SetInt("isSoundEnabled", 0);
    scene.Prefs().SetInt("isMusicEnabled", 1);
    scene.Prefs().SetInt("isVibrationEnabled", 0);
    const char* names[] = {"sound", "music", "vibration"};
    for (int i = 0; i < 3; ++i)
        Events()[i]->Subscribe(this, [this, name = names[i]](bool v) {
            heard.push_back(std::string(name) + (v ? ":on" : ":off"));
        });
    platform::GameObject& o = scene.CreateObject("AudioManager");
    auto& am = o.AddComponent<AudioManager>();
    EXPECT_THAT(heard, ElementsAre("sound:off", "vibration:off"));

    // Each enabling loads and announces again.
    heard.clear();
    // Written straight to the store, past the manager, so only a fresh load can bring the change
    // to `isMusicEnabled`.
    scene.Prefs().SetInt("isMusicEnabled", 0);
    o.SetActive(false);
    o.SetActive(true);
    EXPECT_THAT(heard, ElementsAre("sound:off", "music:off", "vibration:off"));
    EXPECT_FALSE(am.isMusicEnabled);
}

// The first manager stays the Instance, and the second one's whole object goes, not just its
// component. No frame runs before the checks, so this must happen during AddComponent.
TEST_F(AudioStartup, ASecondManagerRemovesItself) {
    auto& first = scene.CreateObject("AudioManager").AddComponent<AudioManager>();
    platform::GameObject& second = scene.CreateObject("AudioManager");
    second.AddComponent<AudioManager>();
    EXPECT_EQ(AudioManager::Instance, &first);
    EXPECT_FALSE(second.Exists());
}

// `play` is a pointer to member, so the table can be built before a manager exists and is applied
// to the current one in each test.
struct EffectCase {
    const char* operation;
    void (AudioManager::*play)();
    const char* clip;
};

const EffectCase kEffects[] = {
    {"ButtonClick", &AudioManager::PlayButtonClickSound, "click"},
    {"BestScore", &AudioManager::PlayBestScoreSound, "best_score"},
    {"DestroyAndCount", &AudioManager::PlayDestroyAndCountSound, "destroy_and_count"},
    {"SpecialCombos", &AudioManager::PlaySpecialCombosSound, "combo_fanfare"},
    {"BuffUse", &AudioManager::PlayBuffUseSound, "buff_use"},
    {"GameOver", &AudioManager::PlayGameOverSound, "game_over"},
    {"BuffCancel", &AudioManager::PlayBuffCancelSound, "buff_cancel"},
    {"NewCubeScreen", &AudioManager::PlayNewCubeScreenSound, "new_cube_screen"},
};

TEST_F(AudioGameTest, EveryEffectPlaysItsOwnClipOnceAndNothingWhileSoundIsOff) {
    Start();
    for (const EffectCase& e : kEffects) {
        (manager().*e.play)();
        // Taking the names also empties the record, so each pass sees only its own effect and a
        // clip played twice would show up as two names.
        EXPECT_THAT(TakePlayed(), ElementsAre(e.clip)) << e.operation;
    }
    manager().PlaySound(manager().clickSound);
    EXPECT_THAT(TakePlayed(), ElementsAre("click"));

    // Start stored no sound setting, so sound is on by default and a single toggle turns it off.
    manager().ToggleSoundStatus();
    for (const EffectCase& e : kEffects) (manager().*e.play)();
    manager().PlayCubeHitSound();
    manager().PlayThrowCubeSound();
    manager().PlaySound(manager().clickSound);
    EXPECT_THAT(Played(), IsEmpty());
}

TEST_F(AudioGameTest, HitsAndThrowsDrawEveryVariantOfTheirOwnList) {
    Start();
    std::set<std::string> hits, throws;
    // The variants are drawn at random, so the count must make a miss negligible: with even draws,
    // one of four hit sounds stays unheard through 80 rounds with a chance of about 4 × 0.75^80,
    // or 4 in ten billion.
    for (int i = 0; i < 80; ++i) {
        manager().PlayCubeHitSound();
        manager().PlayThrowCubeSound();
        const std::vector<std::string> two = TakePlayed();
        // Guards the indexing below: exactly one hit and one throw per round, in the order of the
        // calls.
        ASSERT_EQ(two.size(), 2u);
        hits.insert(two[0]);
        throws.insert(two[1]);
    }
    EXPECT_EQ(hits,
              (std::set<std::string>{"cube_hit_1", "cube_hit_2", "cube_hit_3", "cube_hit_4"}));
    EXPECT_EQ(throws, (std::set<std::string>{"throw_1", "throw_2", "throw_3"}));
}

TEST_F(AudioStartup, EffectsOverlapOnTheManagersOneSource) {
    platform::GameObject& o = scene.CreateObject("AudioManager");
    auto& source = o.AddComponent<platform::AudioSource>();
    auto& am = o.AddComponent<AudioManager>();
    // This scene is put together by hand, so the test itself supplies the source and the one clip
    // it plays.
    am.audioSource = &source;
    am.clickSound = platform::LoadAudioClip(
        "click", std::string(CUBE_ASSETS_DIR) + "/audio/sfx/click.wav", platform::ClipKind::Effect);
    am.cubeHitSoundsList.clear();  // an empty list plays nothing rather than failing
    // The record is shared by the whole process, so names left by earlier tests have to go first.
    platform::AudioRecord::Clear();
    am.PlayButtonClickSound();
    am.PlayButtonClickSound();
    am.PlayCubeHitSound();
    // The second click neither replaces the first nor is dropped, and the hit with no variants
    // adds no third name.
    EXPECT_THAT(platform::AudioRecord::Names(), ElementsAre("click", "click"));
    EXPECT_FALSE(source.IsPlaying());  // one-shots leave the source's own clip alone
}

}  // namespace
