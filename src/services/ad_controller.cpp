#include "services/ad_controller.h"

#include "platform/log/log.h"

void AdController::Awake() {
    if (!RegisterInstance(this)) return;
    if (scene().Prefs().GetInt("NoAds", 0) != 0) NoAds = true;
}

void AdController::ShowRewarded() {
    if (NoAds) return;
    platform::Log::Info("Rewarded video asked for: no ad network in this build");
}

void AdController::ShowInterstitial() {
    if (NoAds) return;
    platform::Log::Info("Interstitial asked for: no ad network in this build");
}
