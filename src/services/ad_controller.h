#pragma once

#include <functional>
#include <string>

#include "platform/ads/ad_events.h"
#include "platform/scene/scene.h"
#include "platform/scene/single_instance.h"

/// The game's single gateway to the ad mediation SDK. It starts the SDK, keeps one banner at
/// the bottom of the screen, keeps one interstitial and one rewarded video loaded (after a
/// failed load it asks again 2, 4, 8, 16, 32 and from then on 64 s of game time later), shows
/// at most one interstitial per 120 s of real time, honours the player's no-ads flag, and
/// reports every paid impression to analytics as "ad_impression".
///
/// It only asks for ads and grants nothing: the parts that offer a reward (the buff buttons,
/// the rescue) call ShowRewarded and listen to platform::ads::Rewarded() themselves, and skip
/// the video when NoAds is set. A failing SDK call is logged, written to the crash log and
/// thrown on to the caller.
class AdController : public platform::Component, public platform::SingleInstance<AdController> {
  public:
    /// The SDK key, from the ad configuration. The SDK reads its own copy: the controller never
    /// passes it on, and nothing logs it.
    static inline std::string AdSdkKey;
    /// The ad unit ids of the two phone builds, from the ad configuration.
    std::string androidBannerAdUnitId, androidInterstitialAdUnitId, androidRewardedAdUnitId;
    std::string iosBannerAdUnitId, iosInterstitialAdUnitId, iosRewardedAdUnitId;
    /// The ids in use: the Android set, copied when the controller is created.
    std::string bannerAdUnitId, interstitialAdUnitId, rewardedAdUnitId;
    /// The mediation platform's name, the "ad_platform" of every impression report.
    std::string adPlatformName;
    /// The online database client's dependency status (0: its services are available), once
    /// the scene has that client. Read only when a rewarded video is paid.
    std::function<int()> dbDependencyStatus;

    /// Failed loads in a row; 0 after a load that got an ad.
    int interRetryAttempt = 0;
    int rewardedRetryAttempt = 0;
    /// Real seconds left until an interstitial may show again.
    float timeRemaining2 = 120.0f;
    bool isInterTimeOver = true;
    bool startInterCooldown = false;
    /// The player has no ads ("NoAds" stored non-zero, or set in the scene).
    bool NoAds = false;

    /// No interstitial for the next 120 s of real time (the start of the app asks for this).
    void StartInterCooldown();
    /// Shows an interstitial when the cooldown is over, ads are on and one is loaded.
    void ShowInterstitial();
    /// Shows a rewarded video when ads are on and one is loaded; otherwise nothing happens and
    /// no event follows.
    void ShowRewarded();
    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    void LoadInterstitial();
    void LoadRewardedAd();

    /// Game seconds until the reload that waits after a failed load; negative when none waits.
    double InterstitialReloadIn() const;
    double RewardedReloadIn() const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void OnSdkInitialized();
    void InitializeBannerAds();
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void OnInterstitialLoadFailed();
    void OnRewardedAdLoadFailed();
    void OnRewardedAdReceivedReward(const platform::ads::Reward& reward);
    void OnRewardedAdRevenuePaid(const platform::ads::AdInfo& info);
    void ReportRevenue(const platform::ads::AdInfo& info);
    platform::Task LoadInterstitialAfter(double seconds);
    platform::Task LoadRewardedAdAfter(double seconds);
    double ReloadIn(platform::TaskId task, double at) const;

    platform::ads::Subscriptions sdkInitialized_;
    platform::ads::Subscriptions adEvents_;
    platform::TaskId interReload_ = 0, rewardedReload_ = 0;
    double interReloadAt_ = 0, rewardedReloadAt_ = 0;
};
