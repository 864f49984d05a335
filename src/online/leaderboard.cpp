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
    // With no rows because the service cannot be reached (offline, or this start's download
    // failed) and no ranking kept, the label says why the list is empty.
    if (OnlineDbManager* online = OnlineDbManager::Instance;
        online && online->internetMessage && rows_.empty() && !online->LeaderboardDatas &&
        (!online->InternetReachable() || online->DownloadFailed()))
        online->internetMessage->SetActive(true);
    ShowKeptLine();  // in the language of now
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
