/*
 * Builds the audio part of the state dump from the live singletons, the toggles found in the scene
 * and the platform's audio and haptics records. Small helpers turn each source into JSON, and
 * DumpAudio joins them under their keys. A dump is not a pure read: it takes the recorded clips
 * and pulses, so the next dump lists only later ones.
 */
#include "audio/audio_dump.h"

#include <cmath>

#include "audio/audio_manager.h"
#include "audio/background_music.h"
#include "audio/combo_sounds_manager.h"
#include "audio/setting_toggles.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_record.h"
#include "platform/haptics/haptics.h"

using nlohmann::json;

namespace {

// An empty reference becomes JSON null, which keeps "no clip" apart from a clip whose name is
// empty.
json ClipName(const platform::AudioClipRef& clip) {
    return clip ? json(clip->name) : json(nullptr);
}

// The source may be null, and then the clip is null, both flags are false and the time is 0. The
// time is rounded to milliseconds: 12.34567 becomes 12.346.
json DumpMusic(const BackgroundMusic& m) {
    json playlist = json::array();
    for (const platform::AudioClipRef& t : m.Playlist()) playlist.push_back(ClipName(t));
    const platform::AudioSource* s = m.Source();
    return {{"BGMusicsList", playlist},
            {"selectedBgMusic", ClipName(m.SelectedTrack())},
            {"clip", s ? ClipName(s->CurrentClip()) : json(nullptr)},
            {"isPlaying", s && s->IsPlaying()},
            {"isPaused", s && s->IsPaused()},
            {"time", s ? std::round(s->Time() * 1000.0) / 1000.0 : 0.0},
            {"nextTrackPending", m.NextTrackPending()}};
}

// Either image may be unset, giving 0 or an empty string. The knob's position keeps two decimals,
// so 17.456 becomes 17.46.
json DumpToggle(const SettingToggle& t) {
    return {
        {"on", t.ShowsOn()},
        {"knobX", t.knobImage ? std::round(t.knobImage->anchoredPosition.x * 100.0) / 100.0 : 0.0},
        {"sprite", t.switchImage ? t.switchImage->sprite : ""},
        {"enabled", t.IsActiveAndEnabled()}};
}

json DumpHaptics() {
    json pulses = json::array();
    for (const platform::Haptics::Pulse& p : platform::Haptics::TakePulses())
        pulses.push_back({{"kind", platform::HapticPulseName(p.kind)},
                          {"felt", p.felt},
                          {"rumbled", p.rumbled}});
    return {{"enabled", platform::Haptics::Enabled()},
            {"controller", platform::Haptics::ControllerConnected()},
            {"pulses", pulses}};
}

// Reports the first existing object that carries a T and stops there, so further toggles of the
// same type do not show. With none found, the key is not added at all.
template <class T>
void AddToggle(json& out, platform::Scene& scene, const char* name) {
    for (const auto& o : scene.Objects())
        if (o->Exists())
            if (const T* t = o->GetComponent<T>()) {
                out[name] = DumpToggle(*t);
                return;
            }
}

}  // namespace

json DumpAudio(platform::Scene& scene) {
    json out = json::object();
    if (const AudioManager* am = AudioManager::Instance)
        out["AudioManager"] = {{"isSoundEnabled", am->isSoundEnabled},
                               {"isMusicEnabled", am->isMusicEnabled},
                               {"isVibrationEnabled", am->isVibrationEnabled}};
    if (const BackgroundMusic* m = BackgroundMusic::Instance)
        out["BackgroundMusic"] = DumpMusic(*m);
    if (const ComboSoundsManager* c = ComboSoundsManager::Instance)
        out["ComboSoundsManager"] = {{"isSoundEnabled", c->SoundEnabled()},
                                     {"comboSoundsCount", c->comboSoundsList.size()}};
    AddToggle<SoundButton>(out, scene, "SoundButton");
    AddToggle<MusicButton>(out, scene, "MusicButton");
    AddToggle<VibrationButton>(out, scene, "VibrationButton");
    out["audio"] = {{"driver", platform::AudioDevice::DriverName()},
                    {"played", platform::AudioRecord::TakeNames()}};
    out["haptics"] = DumpHaptics();
    return out;
}
