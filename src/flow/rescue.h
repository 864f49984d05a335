#pragma once

#include "platform/ads/ad_events.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/scene.h"
#include "platform/scene/single_instance.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"

/// The rescue offer's screen: a ten-second countdown over a frozen game, a revive button that
/// costs a rewarded video (nothing without ads) and a decline button. Enabled while the offer is
/// open, when it listens for the video's end.
class Rescue : public platform::Component, public platform::SingleInstance<Rescue> {
  public:
    platform::Image* rescueCountdownFillImage = nullptr;
    platform::Label* rescueCountdownText = nullptr;
    platform::Button* rescueReviveButton = nullptr;
    platform::Widget* rescueNoThanksButton = nullptr;
    /// The burst on every tick (a ring that flares and fades).
    platform::Image* rescueParticleFx = nullptr;
    /// The countdown's ticking sound.
    platform::AudioSource* rescueAudioSource = nullptr;

    platform::Task StartCountdown();
    void OnRescueUsingWatchVideo();
    /// The decline button, and the back key while the offer is open.
    void OnCloseButtonPressed();
    void OnWatchVideoSuccess(const std::string& adUnitId, const platform::ads::AdInfo& info);
    void OnWatchVideoFail(const std::string& adUnitId, const platform::ads::ErrorInfo& error,
                          const platform::ads::AdInfo& info);

    /// Opens the offer and starts its countdown (the lose line's first trip of a game).
    void Open();
    /// Hides the offer; `Gameplay` calls it when the rescue is granted or the game ends.
    void Close();
    bool RescueDoneAlready() const { return rescueDoneAlready; }
    int SecondsLeft() const { return seconds; }

    void Awake() override { RegisterInstance(this); }
    void OnEnable() override;
    void OnDisable() override;

  private:
    void StopCountdown();
    void Tick();
    platform::Task ArmReviveButton();

    bool rescueDoneAlready = false;
    int seconds = 0;
    platform::TaskId countdown = 0;
    platform::ads::Event<>::Id onHidden = 0, onFailed = 0;
};
