/*
 * Ties the ad SDK's events to loading, retrying and revenue reports. Awake picks the unit ids and
 * starts the SDK, and the SDK's start-up event then sets up the three ad kinds, attaching their
 * handlers before the first load or show. From there events drive the interstitial and rewarded
 * loops: a closed ad or a failed display loads the next one, a failed load starts a delayed
 * reload, and a successful load resets the failure count. Update and the interstitial methods
 * share the cooldown fields.
 */
#include "services/ad_controller.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/ads/ad_sdk.h"
#include "platform/log/log.h"
#include "platform/services/analytics.h"
#include "platform/services/crash_log.h"

namespace ads = platform::ads;
using ads::AdInfo;
using ads::ErrorInfo;
using platform::Task;

namespace {

constexpr float kInterCooldownSeconds = 120.0f;

// 2, 4, 8, 16, 32, then 64 s for every later failure in a row.
double RetryDelay(int attempt) {
    // Callers raise the counter first, so attempt starts at 1: attempt 3 gives 8 s, and attempts 6
    // and 7 both give 64 s.
    return std::pow(2.0, std::min(6, attempt));
}

// An SDK call that fails is logged as "<label> Exception: <message>", written to the crash
// log, and thrown on to whoever asked.
template <class F>
void CallSdk(const char* label, F&& call) {
    try {
        call();
    } catch (...) {
        std::string message = "an exception of unknown type";
        // The bare throw raises the current exception again just to learn its type. Anything not
        // derived from std::exception keeps the default message.
        try {
            throw;
        } catch (const std::exception& e) {
            message = e.what();
        } catch (...) {
        }
        const std::string line = std::string(label) + " Exception: " + message;
        platform::Log::Error(line);
        platform::CrashLog::Append(line);
        // The inner try has ended, so the exception first caught is current again and leaves with
        // its original type.
        throw;
    }
}

}  // namespace

void AdController::Awake() {
    // When registration is refused, nothing below runs: this component neither subscribes nor
    // starts the SDK.
    if (!RegisterInstance(this)) return;
    bannerAdUnitId = androidBannerAdUnitId;
    interstitialAdUnitId = androidInterstitialAdUnitId;
    rewardedAdUnitId = androidRewardedAdUnitId;
    // A flag set in the scene wins. The stored value is read only when that flag is off, so it can
    // turn ads off but not back on.
    if (!NoAds) NoAds = scene().Prefs().GetInt("NoAds", 0) != 0;
    // Subscribed before Initialize, so a start-up event raised during that call is not missed.
    sdkInitialized_.Add(ads::SdkInitialized(),
                        [this](const ads::SdkConfiguration&) { OnSdkInitialized(); });
    ads::Sdk::SetUserId("USER_ID");
    ads::Sdk::Initialize();
}

void AdController::OnDestroy() {
    // Handlers in here capture this, so they must not outlive the controller.
    adEvents_.Clear();
    // The SDK's start-up handler goes too: it would call into a controller that is gone.
    sdkInitialized_.Clear();
}

// Only the banner setup checks NoAds. Interstitial and rewarded ads are subscribed and loaded even
// with the flag set; it stops them when they are to be shown.
void AdController::OnSdkInitialized() {
    InitializeBannerAds();
    InitializeRewardedAds();
    InitializeInterstitialAds();
}

// --- Banner ---

void AdController::InitializeBannerAds() {
    if (NoAds) return;  // no banner for the rest of the run
    ads::Sdk::CreateBanner(bannerAdUnitId, ads::BannerPosition::BottomCenter);
    ads::Sdk::SetBannerBackgroundColor(bannerAdUnitId, {0, 0, 0, 1});
    auto& banner = ads::Banner();
    adEvents_.Add(banner.loaded, [](const std::string&, const AdInfo&) {});
    adEvents_.Add(banner.loadFailed, [](const std::string&, const ErrorInfo&) {});
    adEvents_.Add(banner.clicked, [](const std::string&, const AdInfo&) {});
    adEvents_.Add(banner.revenuePaid,
                  [this](const std::string&, const AdInfo& info) { ReportRevenue(info); });
    adEvents_.Add(banner.expanded, [](const std::string&, const AdInfo&) {});
    adEvents_.Add(banner.collapsed, [](const std::string&, const AdInfo&) {});
    // Shown last, with the revenue handler already attached, so the first paid impression is
    // reported too.
    ShowBanner();
}

void AdController::ShowBanner() {
    // Checked here as well as in the setup, because NoAds is public and can change after the
    // banner was created.
    if (NoAds) return;
    CallSdk("ShowBanner", [&] { ads::Sdk::ShowBanner(bannerAdUnitId); });
}

void AdController::HideBanner() {
    ads::Sdk::HideBanner(bannerAdUnitId);
}

void AdController::DestroyBanner() {
    ads::Sdk::DestroyBanner(bannerAdUnitId);
}

// --- Interstitial ---

void AdController::InitializeInterstitialAds() {
    auto& inter = ads::Interstitial();
    // A successful load ends the run of failures, so the next failure waits 2 s again.
    adEvents_.Add(inter.loaded,
                  [this](const std::string&, const AdInfo&) { interRetryAttempt = 0; });
    adEvents_.Add(inter.loadFailed,
                  [this](const std::string&, const ErrorInfo&) { OnInterstitialLoadFailed(); });
    adEvents_.Add(inter.displayed, [](const std::string&, const AdInfo&) {});
    // A failed display loads again at once: it neither waits nor counts as a failed load.
    adEvents_.Add(inter.displayFailed, [this](const std::string&, const ErrorInfo&, const AdInfo&) {
        LoadInterstitial();
    });
    adEvents_.Add(inter.clicked, [](const std::string&, const AdInfo&) {});
    adEvents_.Add(inter.hidden, [this](const std::string&, const AdInfo&) { LoadInterstitial(); });
    adEvents_.Add(inter.revenuePaid,
                  [this](const std::string&, const AdInfo& info) { ReportRevenue(info); });
    // Requested after the handlers are attached, so the outcome of the first load reaches them.
    LoadInterstitial();
}

void AdController::LoadInterstitial() {
    CallSdk("LoadInterstitial", [&] { ads::Sdk::LoadInterstitial(interstitialAdUnitId); });
}

void AdController::OnInterstitialLoadFailed() {
    ++interRetryAttempt;
    const double delay = RetryDelay(interRetryAttempt);
    platform::Log::Info("Interstitial failed to load; loading again in " +
                        std::to_string(int(delay)) + " s");
    // Kept next to the task id for InterstitialReloadIn. It is in game time, the clock the wait
    // itself runs on.
    interReloadAt_ = scene().time.time + delay;
    interReload_ = StartCoroutine(LoadInterstitialAfter(delay));
}

// The wait is game time: it stands still while the game is frozen.
Task AdController::LoadInterstitialAfter(double seconds) {
    co_await platform::WaitSeconds(seconds);
    LoadInterstitial();
}

void AdController::StartInterCooldown() {
    // The three fields belong together: the first blocks ShowInterstitial, the second lets Update
    // count, the third is what it counts down. A call during a running cooldown starts the full
    // 120 s again.
    isInterTimeOver = false;
    startInterCooldown = true;
    timeRemaining2 = kInterCooldownSeconds;
}

void AdController::ShowInterstitial() {
    if (!isInterTimeOver || NoAds) return;
    CallSdk("ShowInterstitial", [&] {
        // one that is still loading shows nothing and leaves the cooldown alone
        if (!ads::Sdk::IsInterstitialReady(interstitialAdUnitId)) return;
        // The cooldown starts before the SDK is asked to show, so a show that throws still costs
        // the full wait.
        isInterTimeOver = false;
        startInterCooldown = true;
        timeRemaining2 = kInterCooldownSeconds;
        ads::Sdk::ShowInterstitial(interstitialAdUnitId);
    });
}

// The cooldown counts real time, so it runs on while the game is frozen; the flag turns on in
// the first frame after the time has run out.
void AdController::Update() {
    if (!startInterCooldown) return;
    // The time may drop below zero here, and the end is noticed one frame later: 0.010 s left
    // minus a 0.016 s frame gives -0.006, and the next Update sets it to 0 and frees the
    // interstitial.
    if (timeRemaining2 > 0.0f) {
        timeRemaining2 -= scene().time.unscaledDeltaTime;
        return;
    }
    timeRemaining2 = 0.0f;
    isInterTimeOver = true;
    startInterCooldown = false;
}

// --- Rewarded ---

void AdController::InitializeRewardedAds() {
    auto& rewarded = ads::Rewarded();
    adEvents_.Add(rewarded.loaded,
                  [this](const std::string&, const AdInfo&) { rewardedRetryAttempt = 0; });
    adEvents_.Add(rewarded.loadFailed,
                  [this](const std::string&, const ErrorInfo&) { OnRewardedAdLoadFailed(); });
    adEvents_.Add(rewarded.displayed, [](const std::string&, const AdInfo&) {});
    adEvents_.Add(rewarded.displayFailed, [this](const std::string&, const ErrorInfo&,
                                                 const AdInfo&) { LoadRewardedAd(); });
    adEvents_.Add(rewarded.clicked, [](const std::string&, const AdInfo&) {});
    adEvents_.Add(rewarded.hidden, [this](const std::string&, const AdInfo&) { LoadRewardedAd(); });
    adEvents_.Add(rewarded.rewardReceived,
                  [this](const std::string&, const ads::Reward& reward, const AdInfo&) {
                      OnRewardedAdReceivedReward(reward);
                  });
    adEvents_.Add(rewarded.revenuePaid, [this](const std::string&, const AdInfo& info) {
        OnRewardedAdRevenuePaid(info);
    });
    LoadRewardedAd();
}

void AdController::LoadRewardedAd() {
    CallSdk("LoadRewarded", [&] { ads::Sdk::LoadRewardedAd(rewardedAdUnitId); });
}

void AdController::OnRewardedAdLoadFailed() {
    // Counter, task and due time are separate from the interstitial's, so failures of one kind do
    // not lengthen the other's wait.
    ++rewardedRetryAttempt;
    const double delay = RetryDelay(rewardedRetryAttempt);
    platform::Log::Info("Rewarded video failed to load; loading again in " +
                        std::to_string(int(delay)) + " s");
    rewardedReloadAt_ = scene().time.time + delay;
    rewardedReload_ = StartCoroutine(LoadRewardedAdAfter(delay));
}

Task AdController::LoadRewardedAdAfter(double seconds) {
    co_await platform::WaitSeconds(seconds);
    LoadRewardedAd();
}

void AdController::ShowRewarded() {
    if (NoAds) return;
    CallSdk("ShowRewarded", [&] {
        // The readiness check sits inside CallSdk, so an exception from it is logged like one from
        // the show itself. Unlike interstitials, rewarded videos have no cooldown.
        if (ads::Sdk::IsRewardedAdReady(rewardedAdUnitId))
            ads::Sdk::ShowRewardedAd(rewardedAdUnitId);
    });
}

void AdController::OnRewardedAdReceivedReward(const ads::Reward& reward) {
    platform::Log::Info("Rewarded user: " + std::to_string(reward.amount) + " " + reward.label);
}

void AdController::OnRewardedAdRevenuePaid(const AdInfo& info) {
    ReportRevenue(info);
    // The function is tested before it is called, because calling an empty std::function throws.
    if (dbDependencyStatus && dbDependencyStatus() == 0)
        platform::CrashLog::Append("OnRewardedAdRevenuePaidEvent called");
}

// --- Revenue ---

void AdController::ReportRevenue(const AdInfo& info) {
    // Banner, interstitial and rewarded impressions all come through here. The revenue is passed
    // on as the SDK gives it, with the currency fixed.
    platform::Analytics::LogEventWithParameters("ad_impression",
                                                {{"ad_platform", adPlatformName},
                                                 {"ad_source", info.networkName},
                                                 {"ad_unit_name", info.adUnitIdentifier},
                                                 {"ad_format", info.adFormat},
                                                 {"value", info.revenue},
                                                 {"currency", std::string("USD")}});
}

// --- For the state dump ---

double AdController::ReloadIn(platform::TaskId task, double at) const {
    // A task id of 0 means no reload was ever started, and a finished one is no longer running;
    // both answer -1.
    if (!task || !scene().Tasks().IsRunning(task)) return -1.0;
    // Held at 0 because a negative result means that nothing waits. Due at 130 s, it gives 2.5 at
    // 127.5 s and 0 at 130.2 s if the task has not resumed yet.
    return std::max(0.0, at - scene().time.time);
}

double AdController::InterstitialReloadIn() const {
    return ReloadIn(interReload_, interReloadAt_);
}

double AdController::RewardedReloadIn() const {
    return ReloadIn(rewardedReload_, rewardedReloadAt_);
}
