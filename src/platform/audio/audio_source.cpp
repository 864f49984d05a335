/*
 * Keeps a state and a clock for one clip while the mixer makes the sound. Play starts both, Update
 * advances the clock by unscaled frame time, and the other controls act according to the state. A
 * clip ends by this clock, not by asking the mixer, so silent clips are timed too.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_record.h"
#include "platform/audio/mixer.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace platform {

void AudioSource::Play() {
    // Must come before current_ changes: Stop reads the old clip's kind to choose between music
    // and channel.
    Stop();
    current_ = clip;
    if (!current_) return;
    AudioRecord::Add(current_);
    state_ = State::Playing;
    position_ = 0.0;
    startFrame_ = scene().time.frameCount;
    if (current_->kind == ClipKind::Music)
        mixer::PlayMusic(mixer::Native(*current_), loop, volume, this);
    else
        channel_ = mixer::PlayEffect(mixer::Native(*current_), loop, volume);
}

void AudioSource::Stop() {
    // An effect's chunk goes along with its channel, which may carry another sound by now; the
    // mixer halts only a match.
    if (current_ && state_ != State::Stopped) {
        if (current_->kind == ClipKind::Music)
            mixer::HaltMusic(this);
        else
            mixer::HaltEffect(channel_, mixer::Native(*current_));
    }
    state_ = State::Stopped;
    channel_ = -1;
}

void AudioSource::Pause() {
    if (state_ != State::Playing) return;
    state_ = State::Paused;
    if (current_->kind == ClipKind::Music)
        mixer::PauseMusic(this);
    else
        mixer::PauseEffect(channel_, mixer::Native(*current_));
}

void AudioSource::UnPause() {
    if (state_ != State::Paused) return;
    state_ = State::Playing;
    if (current_->kind == ClipKind::Music)
        mixer::ResumeMusic(this);
    else
        mixer::ResumeEffect(channel_, mixer::Native(*current_));
}

void AudioSource::PlayOneShot(const AudioClipRef& effect, float volumeScale) {
    if (!effect) return;
    AudioRecord::Add(effect);
    if (effect->kind == ClipKind::Music) {
        Log::Warning("Audio: " + effect->name + " is music and cannot play as a one-shot");
        return;
    }
    // The channel is not kept, so this source has no handle on the one-shot afterwards.
    mixer::PlayEffect(mixer::Native(*effect), false, volume * volumeScale);
}

void AudioSource::SetVolume(float v) {
    volume = v;
    if (!current_ || state_ == State::Stopped) return;
    if (current_->kind == ClipKind::Music)
        mixer::SetMusicVolume(this, v);
    else
        mixer::SetEffectVolume(channel_, mixer::Native(*current_), v);
}

double AudioSource::Remaining() const {
    if (state_ == State::Stopped || !current_) return 0.0;
    return std::max(0.0, current_->length - position_);
}

void AudioSource::Update() {
    // The frame Play ran in is skipped, as its delta covers time before the sound began.
    if (state_ != State::Playing || scene().time.frameCount == startFrame_) return;
    position_ += scene().time.unscaledDeltaTime;
    const double length = current_->length;
    if (position_ < length) return;
    if (loop && length > 0.0) {
        // Keeps the overshoot: with length 2.0, position 2.15 becomes 0.15. A clip of length 0
        // stops instead, even when looping.
        position_ = std::fmod(position_, length);
    } else {
        position_ = length;
        state_ = State::Stopped;  // the clip has played to its end
        channel_ = -1;
    }
}

}  // namespace platform
