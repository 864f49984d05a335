#include "online/leaderboard.h"

#include "audio/audio_manager.h"
#include "core/game_controller.h"
#include "online/online_db_manager.h"
#include "platform/scene/tweens.h"
#include "platform/services/analytics.h"
#include "ui/ui_controller.h"

namespace {
constexpr float kPopSeconds = 0.3f;
}  // namespace

void Leaderboard::Awake() {
    RegisterInstance(this);
}

void Leaderboard::OnShown() {
    if (leaderboardPanel) {
        platform::Panel* panel = leaderboardPanel;
        panel->localScale = {0.0f, 0.0f};
        platform::TweenFloat(panel, 0.0f, 1.0f, kPopSeconds,
                             [panel](float s) {
                                 panel->localScale = {s, s};
                             })
            .SetEase(platform::Ease::OutBack)
            .SetUpdateUnscaled();
    }
    LeaderBoardPlayerInfo();
    // A player who has never reached the service (the first start offline) has neither rows
    // nor a saved ranking: the label says why the list is empty, as for an offline start
    // without a saved ranking.
    if (OnlineDbManager* online = OnlineDbManager::Instance;
        online && online->internetMessage && rows_.empty() && !online->InternetReachable() &&
        !scene().Prefs().HasKey("PreviousLeaderBoardData"))
        online->internetMessage->SetActive(true);
    if (scroll) scroll->SetScrollOffset(0.0f);
    if (leaderboardContent) leaderboardContent->anchoredPosition = {0.0f, 0.0f};
    platform::Analytics::LogEvent("click_leaderboards_button", {{"click_leaderboards_button", 1}});
}

void Leaderboard::OnLeaderboardCloseButtonPressed() {
    if (AudioManager* audio = AudioManager::Instance) audio->PlayButtonClickSound();
    // the screen stack clears the panel flag once no other open screen holds it
    if (UIController* ui = UIController::Instance; ui && leaderboardScreen) {
        ui->Screens().Close(*leaderboardScreen);
        return;
    }
    if (GameController* gc = GameController::Instance) gc->isSettingsPanelOn = false;
    if (leaderboardScreen) leaderboardScreen->SetActive(false);
}
