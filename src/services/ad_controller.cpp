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

void AdController::StartInterCooldown() {
    isInterTimeOver = false;
    startInterCooldown = true;
    timeRemaining2 = 120.0f;
}

void AdController::Update() {
    // real time: the cooldown runs on while the game stands still
    if (!startInterCooldown) return;
    if (timeRemaining2 > 0.0f) {
        timeRemaining2 -= scene().time.unscaledDeltaTime;
        return;
    }
    timeRemaining2 = 0.0f;
    isInterTimeOver = true;
    startInterCooldown = false;
}

void AdController::ShowInterstitial() {
    if (!isInterTimeOver || NoAds) return;
    platform::Log::Info("Interstitial asked for: no ad network in this build");
}
