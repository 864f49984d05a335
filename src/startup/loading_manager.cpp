/*
 * Two chained tweens fill the bar, and the end of the second, not the answer of the configuration
 * fetch, leads to the decision between starting the game and asking for an update. The fetch runs
 * beside them, so the decision reads whatever values are active by then: the defaults, or fetched
 * ones that arrived in time. StartGame loads the game and takes the loading screen away; the
 * update path stops before it and leaves the player with the button.
 */
#include "startup/loading_manager.h"

#include <limits>

#include "core/game_controller.h"
#include "online/online_db_manager.h"
#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/scene/tweens.h"
#include "platform/services/remote_config.h"
#include "services/ad_controller.h"

using platform::Log;
using platform::RemoteConfig;

namespace {
constexpr float kFirstStretch = 0.4f;
constexpr float kStretchSeconds = 2.5f;
}  // namespace

void LoadingManager::Awake() {
    StartRemoteConfig();  // runs on its own: the bar does not wait for it
    platform::Image* bar = loadingSliderForeground;
    if (bar) bar->fillAmount = 0.0f;
    platform::PreferenceStore& prefs = scene().Prefs();
    // counted up to the largest int and held there: a count at the top must not wrap
    const int stored = prefs.GetInt("Opening_Count", 0);
    const int openings = stored == std::numeric_limits<int>::max() ? stored : stored + 1;
    Log::Info("Opening Count: " + std::to_string(openings));
    prefs.SetInt("Opening_Count", openings);

    // The null test sits inside the callback, so without a bar the tweens still run and the
    // decision still comes.
    auto fill = [bar](float f) {
        if (bar) bar->fillAmount = f;
    };
    // Unscaled time keeps the bar moving even at time scale 0. This half goes from 0 to 0.4.
    platform::TweenFloat(this, 0.0f, kFirstStretch, kStretchSeconds, fill)
        .SetEase(platform::Ease::InOutCubic)
        .SetUpdateUnscaled()
        .OnComplete([this, fill] {
            // Starts at the 0.4 where the first tween ended, so the bar does not jump; only this
            // tween's end calls StartDecision.
            platform::TweenFloat(this, kFirstStretch, 1.0f, kStretchSeconds, fill)
                .SetEase(platform::Ease::InOutQuart)
                .SetUpdateUnscaled()
                .OnComplete([this] { StartDecision(); });
        });
}

void LoadingManager::Start() {
    // no interstitial in the first two minutes of a run
    if (AdController::Instance) AdController::Instance->StartInterCooldown();
}

void LoadingManager::StartRemoteConfig() {
    // Set before the fetch, so the decision has values when the fetch fails or is late. With
    // forceUpdate true by default, the version check then runs too.
    RemoteConfig::SetDefaults({{"otherGamesButton", true},
                               {"forceUpdate", true},
                               {"minVersion", 10.0},
                               {"newCubeCooldown", 2.0}});
    Log::Info("Fetching data...");
    // The callback captures nothing, so it may arrive after this object has been deactivated.
    RemoteConfig::FetchAsync([](bool completed) {
        if (!completed) {
            Log::Error(std::string("FetchAsync incomplete: Status '") +
                       platform::FetchStatusName(RemoteConfig::LastFetchStatus()) + "'");
            return;
        }
        // A completed fetch can still have failed; the values in use then stay as they are.
        if (RemoteConfig::LastFetchStatus() == RemoteConfig::FetchStatus::Success)
            RemoteConfig::ActivateFetched();
    });
}

void LoadingManager::StartDecision() {
    const bool forceUpdate = RemoteConfig::GetBool("forceUpdate");
    Log::Info(std::string("force update remote config: ") + (forceUpdate ? "True" : "False"));
    if (!forceUpdate) {
        Log::Info("force update remote config is false, loading game");
        StartGame();
        return;
    }
    VersionCheck();
}

void LoadingManager::VersionCheck() {
    platform::PreferenceStore& prefs = scene().Prefs();
    // This build's version: stored locally and uploaded to the online record.
    if (OnlineDbManager::Instance)
        OnlineDbManager::Instance->SetVersion(bundleVersionCode);
    else
        prefs.SetInt("clientVersion", bundleVersionCode);
    const std::int64_t minVersion = RemoteConfig::GetInt64("minVersion");
    // A build equal to the minimum passes: with minimum 10 and a stored 10 the game starts, with
    // minimum 11 the update screen shows.
    if (minVersion > prefs.GetInt("clientVersion", 1)) {
        // the only way on is the update button
        if (forceUpdateScreen) forceUpdateScreen->SetActive(true);
        // Returning without StartGame leaves the game unloaded and the loading screen in place.
        return;
    }
    Log::Info("version updated");
    StartGame();
}

void LoadingManager::StartGame() {
    if (GameController::Instance) GameController::Instance->LoadGame();
    if (loadingScreen) loadingScreen->SetActive(false);
    gameObject().SetActive(false);
}

void LoadingManager::UpdateButtonPressed() {
    platform::Device::OpenUrl(storeLink);
    platform::Device::Quit();
}
