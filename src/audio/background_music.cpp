#include "audio/background_music.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "audio/audio_manager.h"
#include "audio/audio_random.h"
#include "platform/log/log.h"
#include "platform/scene/scene.h"

namespace {

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

void BackgroundMusic::Awake() {
    if (!RegisterInstance(this)) return;
    CurrentAudioSource = gameObject().GetComponent<platform::AudioSource>();
}

void BackgroundMusic::Start() {
    if (!BGMusicsList.empty())
        selectedBgMusic = BGMusicsList[size_t(AudioRandom::Range(0, int(BGMusicsList.size())))];
    StartCoroutine(StartAfterDelay());
}

void BackgroundMusic::OnEnable() {
    AudioManager::OnMusicStatusChangedEvent.Subscribe(
        this, [this](bool enabled) { OnMusicStatusChanged(enabled); });
}

void BackgroundMusic::OnDisable() {
    AudioManager::OnMusicStatusChangedEvent.Unsubscribe(this);
}

void BackgroundMusic::OnMusicStatusChanged(bool enabled) {
    if (enabled)
        ResumeBGMusic();
    else
        PauseBGMusic();
}

platform::Task BackgroundMusic::StartAfterDelay() {
    co_await platform::WaitSeconds(kFirstStartDelay);
    StartBGMusic();
}

void BackgroundMusic::StartBGMusic() {
    if (!AudioManager::Instance || !AudioManager::Instance->isMusicEnabled) return;
    // A paused track is music off meeting music on: the listener resumes it where it was.
    if (!CurrentAudioSource || CurrentAudioSource->IsPlaying() || CurrentAudioSource->IsPaused())
        return;
    if (!selectedBgMusic) return;
    CurrentAudioSource->clip = selectedBgMusic;
    CurrentAudioSource->loop = false;
    CurrentAudioSource->Play();
    platform::Log::Info("Music Started: " + selectedBgMusic->name);
    // One next-track task at a time: a restart replaces the one of the track it cut short.
    if (nextTrackTask_) StopCoroutine(nextTrackTask_);
    nextTrackTask_ = StartCoroutine(NextTrack());
}

void BackgroundMusic::PauseBGMusic() {
    if (CurrentAudioSource && CurrentAudioSource->IsPlaying()) CurrentAudioSource->Pause();
}

void BackgroundMusic::ResumeBGMusic() {
    // Only a paused track goes on; a source whose track has ended waits for StartBGMusic, which
    // also starts the task that follows the track.
    if (CurrentAudioSource && CurrentAudioSource->IsPaused()) CurrentAudioSource->UnPause();
}

bool BackgroundMusic::NextTrackPending() const {
    return nextTrackTask_ && scene().Tasks().IsRunning(nextTrackTask_);
}

double BackgroundMusic::GameSecondsFor(double real) const {
    return real * gameTimeScale;
}

platform::AudioClipRef BackgroundMusic::PickOtherThan(const platform::AudioClipRef& track) const {
    // Uniform over the playlist without the track that just played.
    const auto others = std::count_if(BGMusicsList.begin(), BGMusicsList.end(),
                                      [&](const platform::AudioClipRef& t) { return t != track; });
    if (others == 0) return track;  // a playlist of one track plays it again
    int k = AudioRandom::Range(0, int(others));
    for (const platform::AudioClipRef& t : BGMusicsList)
        if (t != track && k-- == 0) return t;
    return track;
}

platform::Task BackgroundMusic::NextTrack() {
    const platform::AudioClipRef track = CurrentAudioSource->CurrentClip();
    const double wait = GameSecondsFor(CurrentAudioSource->Remaining());
    platform::Log::Info("waitForClipRemainingTime: " + Number(wait));
    co_await platform::WaitSeconds(wait);
    // While music is off the track stands still but this clock does not: wait on until the
    // track has really played to its end, or the playlist would lose its next start.
    while (CurrentAudioSource->CurrentClip() == track &&
           (CurrentAudioSource->IsPlaying() || CurrentAudioSource->IsPaused())) {
        if (CurrentAudioSource->IsPaused())
            co_await platform::WaitUntil([this] { return !CurrentAudioSource->IsPaused(); });
        else
            co_await platform::WaitSeconds(GameSecondsFor(CurrentAudioSource->Remaining()));
    }
    co_await platform::WaitSeconds(GameSecondsFor(1.0));
    platform::Log::Info("Music Ended");
    selectedBgMusic = PickOtherThan(selectedBgMusic);
    if (selectedBgMusic) platform::Log::Info("New Music Selected: " + selectedBgMusic->name);
    nextTrackTask_ = 0;  // this task ends here; StartBGMusic may start the next one
    StartBGMusic();
}
