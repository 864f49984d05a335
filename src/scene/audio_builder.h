#pragma once

#include <string>

#include "platform/paths/game_files.h"
#include "platform/scene/scene.h"
#include "platform/ui/widget.h"

class AudioManager;
class BackgroundMusic;
class ComboSoundsManager;
class SoundButton;
class MusicButton;
class VibrationButton;

struct AudioControllers {
    AudioManager* manager = nullptr;
    BackgroundMusic* music = nullptr;
    ComboSoundsManager* combos = nullptr;
};

/// Creates the audio manager, the music player and the combo sounds, each on its own object
/// with its own audio source, and gives them their clips from `assetsDir`. A new game scene is
/// a new run: the record of played clips is emptied and the haptics switch starts on.
AudioControllers BuildAudioControllers(platform::Scene& scene,
                                       const std::string& assetsDir = platform::GameAssetsDir());

struct AudioToggles {
    SoundButton* sound = nullptr;
    MusicButton* music = nullptr;
    VibrationButton* vibration = nullptr;
};

/// Lays out the sound, music and vibration rows (a caption and a sliding switch each) near the
/// top of `parent`, in reference pixels, and creates the toggle components that run them. The
/// toggles must come after the controllers: the music toggle listens after the music player.
AudioToggles BuildAudioToggles(platform::Scene& scene, platform::Widget& parent,
                               const std::string& assetsDir = platform::GameAssetsDir());

/// Both of the above; the toggles only when there is a card to hold them (the settings
/// screen's).
void BuildAudio(platform::Scene& scene, platform::Widget* settingsCard,
                const std::string& assetsDir = platform::GameAssetsDir());
