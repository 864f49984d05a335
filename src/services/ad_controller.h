#pragma once

#include "platform/scene/scene.h"
#include "platform/scene/single_instance.h"

/// The game's gateway to advertising. This build has no ad network behind it yet: asking for
/// a video or an interstitial shows nothing (one log line), so a reward that waits on a video
/// never comes, while the no-ads flag grants rewards at once as it will with real ads.
class AdController : public platform::Component, public platform::SingleInstance<AdController> {
  public:
    /// The player has no ads ("NoAds", any non-zero value).
    bool NoAds = false;

    float timeRemaining2 = 120.0f;
    bool isInterTimeOver = true;
    bool startInterCooldown = false;

    void ShowRewarded();
    void ShowInterstitial();
    /// No interstitial for the next 120 s of real time.
    void StartInterCooldown();

    void Awake() override;
    void Update() override;
};
