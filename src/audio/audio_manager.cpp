/*
 * Keeps the three settings in step across the fields, the stored preferences and the events, and
 * plays effects through one audio source. The toggles share one helper, and the named effects end
 * in PlaySound, which checks the sound setting.
 */
#include "audio/audio_manager.h"

#include "audio/audio_random.h"
#include "platform/scene/scene.h"

void AudioManager::Awake() {
    RegisterInstance(this);
}

void AudioManager::OnEnable() {
    InitAudioStatus();
}

// A key that was never stored reads as 1, so settings start switched on.
bool AudioManager::LoadFlag(const char* key) const {
    // 1 is on; anything else a store may hold (0, 2, a damaged value) is off.
    return scene().Prefs().GetInt(key, 1) == 1;
}

void AudioManager::InitAudioStatus() {
    // All three fields are loaded before the first event, so a listener that reads another setting
    // does not see a stale one.
    isSoundEnabled = LoadFlag(kSoundKey);
    isMusicEnabled = LoadFlag(kMusicKey);
    isVibrationEnabled = LoadFlag(kVibrationKey);
    if (!isSoundEnabled) OnSoundStatusChangedEvent.Notify(false);
    if (!isMusicEnabled) OnMusicStatusChangedEvent.Notify(false);
    if (!isVibrationEnabled) OnVibrationStatusChangedEvent.Notify(false);
}

// The flag is flipped and stored before the event goes out, so listeners already find the new
// value in both places.
void AudioManager::Toggle(bool& flag, const char* key, SettingEvent& event) {
    flag = !flag;
    scene().Prefs().SetInt(key, flag ? 1 : 0);
    event.Notify(flag);
}

void AudioManager::ToggleSoundStatus() {
    Toggle(isSoundEnabled, kSoundKey, OnSoundStatusChangedEvent);
}
void AudioManager::ToggleMusicStatus() {
    Toggle(isMusicEnabled, kMusicKey, OnMusicStatusChangedEvent);
}
void AudioManager::ToggleVibrationStatus() {
    Toggle(isVibrationEnabled, kVibrationKey, OnVibrationStatusChangedEvent);
}

void AudioManager::PlaySound(const platform::AudioClipRef& clip) {
    if (!isSoundEnabled || !audioSource || !clip) return;
    audioSource->PlayOneShot(clip);
}

void AudioManager::PlayOneOf(const std::vector<platform::AudioClipRef>& clips) {
    // The empty check must come before the draw: Range(0, 0) returns 0, which would index past the
    // end of an empty list. While sound is off, no random number is used up.
    if (!isSoundEnabled || clips.empty()) return;
    PlaySound(clips[size_t(AudioRandom::Range(0, int(clips.size())))]);
}

void AudioManager::PlayCubeHitSound() {
    PlayOneOf(cubeHitSoundsList);
}
void AudioManager::PlayThrowCubeSound() {
    PlayOneOf(throwCubeSoundsList);
}
void AudioManager::PlayButtonClickSound() {
    PlaySound(clickSound);
}
void AudioManager::PlayBestScoreSound() {
    PlaySound(bestScoreSound);
}
void AudioManager::PlayDestroyAndCountSound() {
    PlaySound(destroyAndCountSound);
}
void AudioManager::PlaySpecialCombosSound() {
    PlaySound(specialCombosSound);
}
void AudioManager::PlayBuffUseSound() {
    PlaySound(buffUseSound);
}
void AudioManager::PlayGameOverSound() {
    PlaySound(gameOverSound);
}
void AudioManager::PlayBuffCancelSound() {
    PlaySound(buffCancelSound);
}
void AudioManager::PlayNewCubeScreenSound() {
    PlaySound(newCubeScreenSound);
}
