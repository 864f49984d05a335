/*
 * Builds the sound side of a game scene: three objects with audio components and the clips they
 * play, then the settings rows that switch sound, music and vibration. BuildAudio runs both
 * halves, and each half can also be called alone, returning plain pointers to components that live
 * on scene objects. File paths come from the assets directory plus a fixed folder and the clip's
 * name, so the names written here must match the files on disk. Components get their clips,
 * sources and widgets after they are added, which is why each half holds a Scene::Construction
 * while it works.
 */
#include "scene/audio_builder.h"

#include <cctype>
#include "audio/audio_manager.h"
#include "audio/background_music.h"
#include "audio/combo_sounds_manager.h"
#include "audio/setting_toggles.h"
#include "platform/audio/audio_record.h"
#include "platform/haptics/haptics.h"

#include "platform/ui/label.h"

using platform::AudioClipRef;
using platform::ClipKind;

namespace {

// Levels: the effects are mastered against each other in the files (tools/make_audio_assets.py)
// and play at full volume; the combo sounds sit a little under the hits they follow, and the
// music well under both so that it never covers a merge.
constexpr float kEffectsVolume = 1.0f;
constexpr float kComboVolume = 0.8f;
constexpr float kMusicVolume = 0.45f;

// These counts say which numbered files are loaded: 4 means cube_hit_1 to cube_hit_4. Raising one
// needs the matching file in the assets.
constexpr int kCubeHitVariants = 4;
constexpr int kThrowVariants = 3;
// The count also decides how the names are written: with 10 the first is "combo_01", but with 9
// Numbered would ask for "combo_1".
constexpr int kComboSounds = 10;
const char* const kTracks[] = {"bright_blocks", "lazy_orbit", "pebble_parade"};

// Turns clip names into loaded clips below one assets directory. The name passed in serves both as
// the clip's name and as the file name without its extension.
struct Clips {
    std::string dir;
    AudioClipRef Effect(const std::string& name) const {
        return platform::LoadAudioClip(name, dir + "/audio/sfx/" + name + ".wav", ClipKind::Effect);
    }
    std::vector<AudioClipRef> Numbered(const std::string& stem, int count,
                                       const std::string& folder = "sfx") const {
        std::vector<AudioClipRef> out;
        for (int i = 1; i <= count; ++i) {
            // Numbers start at 1 and get one leading zero only when the set reaches 10, so a count
            // of 4 gives "throw_1" while a count of 10 gives "combo_01" up to "combo_10".
            const std::string name = stem + (i < 10 && count >= 10 ? "0" : "") + std::to_string(i);
            out.push_back(platform::LoadAudioClip(
                name, dir + "/audio/" + folder + "/" + name + ".wav", ClipKind::Effect));
        }
        return out;
    }
    AudioClipRef Track(const std::string& name) const {
        return platform::LoadAudioClip(name, dir + "/audio/music/" + name + ".ogg",
                                       ClipKind::Music);
    }
};

// The returned reference is needed only by the audio manager, which is handed its source; the
// other two callers drop it.
platform::AudioSource& AddSource(platform::GameObject& o, float volume) {
    auto& source = o.AddComponent<platform::AudioSource>();
    source.volume = volume;
    return source;
}

// One row: the caption at the left, the switch at the right. The switch is a transparent
// button holding the background pill and the knob, which rests at x = +35 (on) or -35 (off).
template <class Toggle>
Toggle& AddToggleRow(platform::Scene& scene, platform::Widget& group, int row,
                     const std::string& setting, const std::string& captionKey,
                     const std::string& uiDir) {
    // Rows hang from the group's top edge and take its full width. Each is 120 high on a step of
    // 130, leaving a gap of 10: row 2 starts at -260 and ends at -380, exactly the group's height.
    platform::Widget& r = group.AddChild<platform::Widget>(setting + "Row");
    r.anchorMin = {0.0f, 1.0f};
    r.anchorMax = {1.0f, 1.0f};
    r.pivot = {0.5f, 1.0f};
    r.anchoredPosition = {0.0f, -130.0f * float(row)};
    r.sizeDelta = {0.0f, 120.0f};

    auto& label = r.AddChild<platform::Label>(setting + "Label");
    label.anchorMin = label.anchorMax = {0.0f, 0.5f};
    label.pivot = {0.0f, 0.5f};
    label.anchoredPosition = {24.0f, 0.0f};
    label.sizeDelta = {440.0f, 100.0f};
    label.localizationKey = captionKey;  // the interface's relabelling writes the caption
    label.fontSize = 52;
    label.align = platform::TextAlign::Left;
    label.outlineColor = {0.0f, 0.0f, 0.0f, 0.35f};

    // Named after the setting: btnSound, btnSoundImage, btnSoundIconImage, and the twins.
    std::string cap = setting;
    // The cast matters because std::toupper is undefined for negative char values other than EOF.
    cap[0] = char(std::toupper(static_cast<unsigned char>(cap[0])));
    auto& button = r.AddChild<platform::Button>("btn" + cap);
    button.anchorMin = button.anchorMax = {1.0f, 0.5f};
    button.pivot = {1.0f, 0.5f};
    button.anchoredPosition = {-24.0f, 0.0f};
    button.sizeDelta = {200.0f, 110.0f};
    button.color = {1.0f, 1.0f, 1.0f, 0.0f};
    // For "sound" this gives "AudioManager.ToggleSoundStatus". It is only a name: no click action
    // is set here, and the button itself goes to the toggle component below.
    button.handlerName = "AudioManager.Toggle" + cap + "Status";

    auto& background = button.AddChild<platform::Image>("btn" + cap + "Image");
    background.sizeDelta = {160.0f, 84.0f};
    background.sprite = uiDir + "/toggle_on.png";
    // Neither image is a raycast target, so a press on the pill or the knob goes to the button
    // around them.
    background.raycastTarget = false;
    auto& knob = button.AddChild<platform::Image>("btn" + cap + "IconImage");
    knob.sizeDelta = {72.0f, 72.0f};
    // The row is first laid out in its "on" look, pill and knob alike. At 35 the 72 wide knob
    // reaches 71, inside the pill's half width of 80.
    knob.anchoredPosition = {SettingToggle::kKnobOnX, 0.0f};
    knob.sprite = uiDir + "/toggle_knob.png";
    knob.raycastTarget = false;

    // The toggle sits on a scene object of its own, not in the widget tree, and keeps plain
    // pointers to the row's widgets, so those must live as long as it uses them.
    auto& toggle = scene.CreateObject(cap + "Button").AddComponent<Toggle>();
    toggle.button = &button;
    toggle.switchImage = &background;
    toggle.knobImage = &knob;
    toggle.onIcon = uiDir + "/toggle_on.png";
    toggle.offIcon = uiDir + "/toggle_off.png";
    return toggle;
}

}  // namespace

AudioControllers BuildAudioControllers(platform::Scene& scene, const std::string& assetsDir) {
    platform::Scene::Construction wiring(scene);  // every value is set before anything wakes
    platform::AudioRecord::Clear();
    platform::Haptics::Reset();
    const Clips clips{assetsDir};
    AudioControllers out;

    platform::GameObject& managerObject = scene.CreateObject("AudioManager");
    auto& am = managerObject.AddComponent<AudioManager>();
    am.audioSource = &AddSource(managerObject, kEffectsVolume);
    am.cubeHitSoundsList = clips.Numbered("cube_hit_", kCubeHitVariants);
    am.throwCubeSoundsList = clips.Numbered("throw_", kThrowVariants);
    am.clickSound = clips.Effect("click");
    am.gameOverSound = clips.Effect("game_over");
    am.newCubeScreenSound = clips.Effect("new_cube_screen");
    am.specialCombosSound = clips.Effect("combo_fanfare");
    am.bestScoreSound = clips.Effect("best_score");
    am.buffUseSound = clips.Effect("buff_use");
    am.buffCancelSound = clips.Effect("buff_cancel");
    am.destroyAndCountSound = clips.Effect("destroy_and_count");
    out.manager = &am;

    // The source goes first: the player looks it up on its own object when it wakes.
    platform::GameObject& musicObject = scene.CreateObject("BackgroundMusic");
    AddSource(musicObject, kMusicVolume);
    auto& music = musicObject.AddComponent<BackgroundMusic>();
    std::vector<AudioClipRef> tracks;
    for (const char* t : kTracks) tracks.push_back(clips.Track(t));
    music.SetPlaylist(std::move(tracks));
    out.music = &music;

    platform::GameObject& comboObject = scene.CreateObject("ComboSoundsManager");
    AddSource(comboObject, kComboVolume);
    auto& combos = comboObject.AddComponent<ComboSoundsManager>();
    combos.comboSoundsList = clips.Numbered("combo_", kComboSounds, "combo");
    out.combos = &combos;
    return out;
}

AudioToggles BuildAudioToggles(platform::Scene& scene, platform::Widget& parent,
                               const std::string& assetsDir) {
    platform::Scene::Construction wiring(scene);
    const std::string ui = assetsDir + "/ui";
    auto& group = parent.AddChild<platform::Widget>("audioToggles");
    group.anchorMin = group.anchorMax = {0.5f, 1.0f};
    group.pivot = {0.5f, 1.0f};
    group.anchoredPosition = {0.0f, -190.0f};
    // A fourth row would need 130 more height here, 510 in all.
    group.sizeDelta = {780.0f, 380.0f};
    AudioToggles out;
    out.sound = &AddToggleRow<SoundButton>(scene, group, 0, "sound", "Sound", ui);
    out.music = &AddToggleRow<MusicButton>(scene, group, 1, "music", "Music", ui);
    out.vibration = &AddToggleRow<VibrationButton>(scene, group, 2, "vibration", "Vibration", ui);
    return out;
}

void BuildAudio(platform::Scene& scene, platform::Widget* settingsCard,
                const std::string& assetsDir) {
    // The returned pointers are dropped, so later code has to look the objects up: BuildGameScene
    // finds the music player by the object name "BackgroundMusic", which must therefore stay as it
    // is.
    BuildAudioControllers(scene, assetsDir);
    if (settingsCard) BuildAudioToggles(scene, *settingsCard, assetsDir);
}
