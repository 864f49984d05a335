#pragma once

#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/single_instance.h"
#include "platform/scene/task.h"

/// The music: an endless shuffled playlist. A random track starts 5 s after the scene starts;
/// when a track has played to its end, a second later a different track starts. Music off
/// pauses the track where it is, music on resumes it.
class BackgroundMusic : public platform::Component,
                        public platform::SingleInstance<BackgroundMusic> {
  public:
    static constexpr double kFirstStartDelay = 5.0;
    /// The game's time scale as the scene sets it (GameController.TimeScale): the wait for the
    /// next track is counted in game time at that pace.
    float gameTimeScale = 1.0f;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Starts the selected track from its beginning, with the task that picks the next one,
    /// when music is on and the source holds no track that is playing or paused.
    void StartBGMusic();
    void PauseBGMusic();
    void ResumeBGMusic();

    /// The playlist, set in the scene; at least two tracks.
    void SetPlaylist(std::vector<platform::AudioClipRef> tracks) {
        BGMusicsList = std::move(tracks);
    }
    const std::vector<platform::AudioClipRef>& Playlist() const { return BGMusicsList; }
    const platform::AudioClipRef& SelectedTrack() const { return selectedBgMusic; }
    const platform::AudioSource* Source() const { return CurrentAudioSource; }
    bool NextTrackPending() const;

  private:
    void OnMusicStatusChanged(bool enabled);
    platform::Task StartAfterDelay();
    platform::Task NextTrack();
    /// Game seconds that pass while `real` seconds of sound play at the game's normal speed.
    double GameSecondsFor(double real) const;
    platform::AudioClipRef PickOtherThan(const platform::AudioClipRef& track) const;

    std::vector<platform::AudioClipRef> BGMusicsList;
    platform::AudioSource* CurrentAudioSource = nullptr;
    platform::AudioClipRef selectedBgMusic;
    platform::TaskId nextTrackTask_ = 0;
};
