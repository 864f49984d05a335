/*
 * Both switches end in SetNoAds, which changes the ad controller's flag, its stored copy and the
 * banner together and then redraws the card. What the card shows is derived from that flag each
 * time, so it keeps no state of its own.
 */
#include "audio/audio_manager.h"
#include "platform/log/log.h"
#include "services/ad_controller.h"
#include "ui/ui_controller.h"

namespace {

void Click() {
    if (AudioManager* audio = AudioManager::Instance) audio->PlayButtonClickSound();
}

// Without an ad controller ads count as on, so the card shows the offer.
bool AdsOff() {
    return AdController::Instance && AdController::Instance->NoAds;
}

}  // namespace

void UIController::OnNoAdsButtonPressed() {
    Click();
    if (!noAdsScreen) return;
    // Set before the screen opens, so the card appears with the right half of its widgets.
    ShowNoAdsState();
    screens.Open(*noAdsScreen);
}

void UIController::ShowNoAdsState() {
    const bool off = AdsOff();
    for (auto [widget, shown] : {std::pair<Widget*, bool>{noAdsOfferText, !off},
                                 {noAdsTurnOffButton, !off},
                                 {noAdsDoneText, off},
                                 {noAdsTurnOnButton, off}})
        if (widget) widget->SetActive(shown);
}

void UIController::SetNoAds(bool noAds) {
    AdController* ads = AdController::Instance;
    // With no controller nothing is stored either, so flag and preference do not drift apart here.
    if (!ads) return;
    // Must change before ShowNoAdsState below, which reads it back through AdsOff.
    ads->NoAds = noAds;
    scene().Prefs().SetInt("NoAds", noAds ? 1 : 0);
    // the banner goes at once; the videos between games and before a buff or a rescue are
    // skipped from now on, as the flag says
    if (noAds)
        ads->HideBanner();
    else
        ads->ShowBanner();
    platform::Log::Info(noAds ? "Ads turned off on this device" : "Ads turned on again");
    ShowNoAdsState();
}

void UIController::OnNoAdsTurnOffButtonPressed() {
    Click();
    SetNoAds(true);
}

void UIController::OnNoAdsTurnOnButtonPressed() {
    Click();
    SetNoAds(false);
}

void UIController::OnCloseNoAdsButtonPressed() {
    Click();
    if (noAdsScreen) screens.Close(*noAdsScreen);
}
