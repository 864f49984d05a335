/*
 * Plays combo clips through the audio source found on its own object. While the component is
 * enabled, a local flag follows the sound setting, so playing a clip asks only that flag, the
 * source and the index.
 */
#include "audio/combo_sounds_manager.h"

#include <string>

#include "audio/audio_manager.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"

void ComboSoundsManager::Awake() {
    if (!RegisterInstance(this)) return;
    CurrentAudioSource = gameObject().GetComponent<platform::AudioSource>();
}

void ComboSoundsManager::OnEnable() {
    AudioManager::OnSoundStatusChangedEvent.Subscribe(
        this, [this](bool enabled) { isSoundEnabled = enabled; });
    // The manager announces a stored "off" only to those already listening; one that came
    // later reads the setting itself.
    if (AudioManager::Instance) isSoundEnabled = AudioManager::Instance->isSoundEnabled;
}

void ComboSoundsManager::OnDisable() {
    AudioManager::OnSoundStatusChangedEvent.Unsubscribe(this);
}

void ComboSoundsManager::PlayComboSound(int index) {
    if (!isSoundEnabled || !CurrentAudioSource) return;
    // An index outside the list costs one sound and a log line; with an empty list that is every
    // index.
    if (index < 0 || size_t(index) >= comboSoundsList.size()) {
        platform::Log::Warning("No combo sound " + std::to_string(index));
        return;
    }
    CurrentAudioSource->PlayOneShot(comboSoundsList[size_t(index)]);
}
