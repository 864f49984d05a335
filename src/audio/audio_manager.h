#pragma once

#include <string>
#include <vector>

#include "audio/setting_event.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/single_instance.h"

/// The game's three on/off settings (sound effects, music, vibration) and its one-shot sound
/// effects. The settings are loaded whenever the manager is enabled, stored at every toggle
/// and announced to the class-wide events; every effect is silent while sound is off.
class AudioManager : public platform::Component, public platform::SingleInstance<AudioManager> {
  public:
    static constexpr const char* kSoundKey = "isSoundEnabled";
    static constexpr const char* kMusicKey = "isMusicEnabled";
    static constexpr const char* kVibrationKey = "isVibrationEnabled";

    static inline SettingEvent OnSoundStatusChangedEvent;
    static inline SettingEvent OnMusicStatusChangedEvent;
    static inline SettingEvent OnVibrationStatusChangedEvent;

    bool isSoundEnabled = true;
    bool isMusicEnabled = true;
    bool isVibrationEnabled = true;

    // Set in the scene.
    platform::AudioSource* audioSource = nullptr;
    std::vector<platform::AudioClipRef> cubeHitSoundsList;
    std::vector<platform::AudioClipRef> throwCubeSoundsList;
    platform::AudioClipRef clickSound;
    platform::AudioClipRef gameOverSound;
    platform::AudioClipRef newCubeScreenSound;
    platform::AudioClipRef specialCombosSound;
    platform::AudioClipRef bestScoreSound;
    platform::AudioClipRef buffUseSound;
    platform::AudioClipRef buffCancelSound;
    platform::AudioClipRef destroyAndCountSound;

    void Awake() override;
    void OnEnable() override;

    /// Loads the three settings; only those that are off are announced, in the order sound,
    /// music, vibration, to whoever listens at that moment.
    void InitAudioStatus();
    void ToggleSoundStatus();
    void ToggleMusicStatus();
    void ToggleVibrationStatus();

    void PlayCubeHitSound();
    void PlayThrowCubeSound();
    void PlayButtonClickSound();
    void PlayBestScoreSound();
    void PlayDestroyAndCountSound();
    void PlaySpecialCombosSound();
    void PlayBuffUseSound();
    void PlayGameOverSound();
    void PlayBuffCancelSound();
    void PlayNewCubeScreenSound();
    void PlaySound(const platform::AudioClipRef& clip);

  private:
    bool LoadFlag(const char* key) const;
    void Toggle(bool& flag, const char* key, SettingEvent& event);
    void PlayOneOf(const std::vector<platform::AudioClipRef>& clips);
};
