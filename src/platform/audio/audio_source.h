#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/scene/component.h"

namespace platform {

/// A speaker on a scene object. It plays one clip at a time with Play (which can be paused,
/// resumed and stopped, and whose position the game can ask for) and any number of
/// overlapping one-shots. Its clock is the scene's real time, like the sound itself: a clip
/// goes on while the game's time scale is 0. Disabling the component stops what it plays.
class AudioSource : public Component {
  public:
    AudioClipRef clip;  ///< what Play starts
    bool loop = false;
    float volume = 1.0f;  ///< 0..1, for this source's clip and its one-shots

    /// Starts `clip` from its beginning; whatever this source played before stops.
    void Play();
    void Stop();
    /// Holds the clip where it is; UnPause goes on from there.
    void Pause();
    void UnPause();
    /// Plays an effect once over whatever else sounds; Stop and Pause leave it alone.
    void PlayOneShot(const AudioClipRef& effect, float volumeScale = 1.0f);
    void SetVolume(float v);

    /// Sounding now: started, not paused, not yet at its end.
    bool IsPlaying() const { return state_ == State::Playing; }
    bool IsPaused() const { return state_ == State::Paused; }
    /// The clip Play started (kept when it ends, until the next Play), or null.
    const AudioClipRef& CurrentClip() const { return current_; }
    /// Seconds into the current clip.
    double Time() const { return position_; }
    /// Seconds left of the current clip while it plays or is paused; 0 otherwise.
    double Remaining() const;

    void Update() override;
    void OnDisable() override { Stop(); }
    void OnDestroy() override { Stop(); }

  private:
    enum class State { Stopped, Playing, Paused };
    State state_ = State::Stopped;
    AudioClipRef current_;
    double position_ = 0.0;
    long startFrame_ = -1;  // the frame Play ran in: its time is not yet heard
    int channel_ = -1;      // the mixer channel of an effect clip
};

}  // namespace platform
