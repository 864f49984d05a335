#pragma once

#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/single_instance.h"

/// The merge sound: one clip per combo index, rising in pitch, played on a source of its own
/// and silent while sound effects are off.
class ComboSoundsManager : public platform::Component,
                           public platform::SingleInstance<ComboSoundsManager> {
  public:
    /// Set in the scene: one clip per combo index, at least ten.
    std::vector<platform::AudioClipRef> comboSoundsList;

    /// The combo index of a merge that produces a cube of `phase`: the ten clips repeat every
    /// ten phases, starting with the smallest merge (phase 2, the cube 4).
    static int ComboIndex(int phase) { return ((phase - 2) % 10 + 10) % 10; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void PlayComboSound(int index);

    bool SoundEnabled() const { return isSoundEnabled; }

  private:
    bool isSoundEnabled = true;
    platform::AudioSource* CurrentAudioSource = nullptr;
};
