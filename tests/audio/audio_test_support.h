#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "audio/background_music.h"
#include "audio/combo_sounds_manager.h"
#include "audio/setting_toggles.h"
#include "platform/audio/audio_record.h"
#include "platform/haptics/haptics.h"
#include "support/game_scene_fixture.h"
#include "ui/interface_canvas.h"
#include "ui/ui_controller.h"

namespace audio_test {

/// Writes a mono 16-bit WAV of a quiet sine, `seconds` long: a stand-in track or effect
/// whose length a test chooses.
inline void WriteTone(const std::string& path, double seconds, double hz = 440.0) {
    const int rate = 8000;
    const auto frames = uint32_t(std::lround(seconds * rate));
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    u32(36 + frames * 2);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(frames * 2);
    for (uint32_t i = 0; i < frames; ++i)
        u16(uint16_t(int16_t(3000 * std::sin(2 * M_PI * hz * i / rate))));
}

/// The whole game scene, with helpers to reach the settings screen's switches as a player
/// does and to read what was played. A test that needs stored settings calls Build with them.
class AudioGameTest : public GameSceneFixture {
  protected:
    void SetUp() override {}

    /// Builds the scene on a store holding `ints` and runs its first frame; the record of
    /// played clips starts empty after it.
    void Start(const std::vector<std::pair<std::string, int>>& ints = {}) {
        auto store = std::make_unique<platform::PreferenceStore>(":memory:");
        store->SetString("ActiveCubesList", "");
        for (const auto& [key, value] : ints) store->SetInt(key, value);
        Build(std::move(store));
        Frames(1);
        platform::AudioRecord::Clear();
        platform::Haptics::TakePulses();
    }

    AudioManager& manager() const { return *AudioManager::Instance; }
    BackgroundMusic& music() const { return *BackgroundMusic::Instance; }
    ComboSoundsManager& combos() const { return *ComboSoundsManager::Instance; }
    platform::PreferenceStore& prefs() const { return scene->Prefs(); }
    template <class T>
    T& Toggle() const {
        for (const auto& o : scene->Objects())
            if (T* t = o->GetComponent<T>()) return *t;
        throw std::logic_error("no such toggle");
    }

    platform::Widget* Card() const {
        return UIController::Instance->settingsScreen->Find("settingsScreenCard");
    }
    /// Clicks a widget of the settings card, by its dotted path under the card.
    bool ClickInSettings(const std::string& path) {
        platform::Canvas& canvas = InterfaceCanvas::Instance->canvas;
        platform::Widget* w = Card()->FindPath(path);
        if (!w) throw std::logic_error("no widget " + path);
        canvas.Layout(scene->screen.width, scene->screen.height);
        const bool landed = canvas.Click(*w);
        Frames(1);
        return landed;
    }
    void OpenSettings() {
        UIController::Instance->OnSettingsButtonPressed();
        Frames(1);
        platform::AudioRecord::Clear();  // the button's own click, once that is wired
    }
    /// Taps a switch of the open settings screen: "sound", "music" or "vibration".
    bool TapSwitch(const std::string& setting) {
        std::string cap = setting;
        cap[0] = char(std::toupper(static_cast<unsigned char>(cap[0])));
        return ClickInSettings("audioToggles." + setting + "Row.btn" + cap);
    }

    static std::vector<std::string> Played() { return platform::AudioRecord::Names(); }
    static std::vector<std::string> TakePlayed() { return platform::AudioRecord::TakeNames(); }
};

}  // namespace audio_test
