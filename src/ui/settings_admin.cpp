// The hidden admin panel: ten presses on the settings title open it; it switches ads off and
// grants five cubes of each buff.

#include <limits>

#include "audio/audio_manager.h"
#include "platform/scene/tweens.h"
#include "services/ad_controller.h"
#include "ui/settings.h"
#include "ui/ui_controller.h"

namespace {

constexpr float kTickPopSeconds = 0.2f;
constexpr float kTickHoldSeconds = 0.5f;
constexpr int kBuffGrant = 5;

void Click() {
    if (AudioManager* audio = AudioManager::Instance) audio->PlayButtonClickSound();
}

platform::Widget* Tick(const std::vector<platform::Widget*>& ticks, size_t i) {
    return i < ticks.size() ? ticks[i] : nullptr;
}

// A tween of a widget's scale on real time: the grant shows also while the game stands still.
platform::TweenHandle ScaleTick(platform::Widget* tick, float from, float to) {
    return platform::TweenFloat(tick, from, to, kTickPopSeconds,
                                [tick](float s) {
                                    tick->localScale = {s, s};
                                })
        .SetUpdateUnscaled();
}

}  // namespace

void Settings::OnAdminButtonPressed() {
    // the count stops growing once it is past the unlock count, so it never wraps round
    if (adminClickCount <= adminUnlockCount) ++adminClickCount;
    if (adminClickCount != adminUnlockCount) return;  // silent below the count and past it
    Click();
    Show(adminPanel, true);
    const bool noAds = AdController::Instance && AdController::Instance->NoAds;
    Show(Tick(adminPanelTicks, 0), noAds);
}

void Settings::OnCloseAdminButtonPressed() {
    adminClickCount = 0;
    Click();
    Show(adminPanel, false);
}

void Settings::OnNoAdsButtonPressed() {
    Click();
    AdController* ads = AdController::Instance;
    const bool noAds = !(ads && ads->NoAds);
    if (ads) ads->NoAds = noAds;
    Show(Tick(adminPanelTicks, 0), noAds);
    scene().Prefs().SetInt("NoAds", noAds ? 1 : 0);
}

void Settings::OnAdd5BuffButtonPressed() {
    Click();
    if (platform::Widget* tick = Tick(adminPanelTicks, 1)) {
        scene().Tweens().Kill(tick);  // a second grant starts the pop again
        tick->SetActive(true);
        tick->localScale = {0.0f, 0.0f};
        ScaleTick(tick, 0.0f, 1.0f).SetEase(platform::Ease::OutBack).OnComplete([tick] {
            ScaleTick(tick, 1.0f, 0.0f).SetEase(platform::Ease::InBack).SetDelay(kTickHoldSeconds);
        });
    }
    platform::PreferenceStore& prefs = scene().Prefs();
    auto grant = [&prefs](const char* key) {
        const int stock = prefs.GetInt(key, 1);
        // a damaged stock near the int limit stays there instead of wrapping negative
        prefs.SetInt(key, stock <= std::numeric_limits<int>::max() - kBuffGrant
                              ? stock + kBuffGrant
                              : std::numeric_limits<int>::max());
    };
    grant("ColorCubeCount");
    grant("BombCubeCount");
    if (UIController* ui = UIController::Instance) {
        if (ui->bombCubeNumberText)
            ui->bombCubeNumberText->text = std::to_string(prefs.GetInt("BombCubeCount", 1));
        if (ui->colorCubeNumberText)
            ui->colorCubeNumberText->text = std::to_string(prefs.GetInt("ColorCubeCount", 1));
        // an empty stock showed the video mark instead of its count: show the count again
        ui->CheckPowerUpsIcons();
    }
}
