// The rows of the leaderboard screen: built from the online manager's reply once its download
// has ended, and the player's row kept up to date.
#include <cstdio>

#include "online/flag_sprites.h"
#include "online/leaderboard.h"
#include "online/leaderboard_flag.h"
#include "online/online_db_manager.h"
#include "platform/localization/localization.h"
#include "platform/log/log.h"
#include "platform/scene/scene.h"
#include "platform/services/crash_log.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/widget_copy.h"

namespace {

platform::Label* RowLabel(platform::Widget& row, const char* name) {
    return row.Find<platform::Label>(name);
}

void SetText(platform::Widget& row, const char* name, const std::string& text) {
    if (platform::Label* label = RowLabel(row, name)) label->text = text;
}

}  // namespace

void Leaderboard::StartGetLeaderboard() {
    // A build still waiting for its download is stopped first, so two coroutines do not both end
    // up filling the list.
    StopCoroutine(building_);
    building_ = StartCoroutine(GetLeaderboard());
}

// Offline, or when this start's download failed, the rows are those of the ranking kept from
// an earlier download, under a line that says so.
platform::Task Leaderboard::GetLeaderboard() {
    if (!OnlineDbManager::Instance) co_return;
    co_await platform::WaitUntil(
        [] { return !OnlineDbManager::Instance || OnlineDbManager::Instance->JsonRequestDone(); });
    const OnlineDbManager* online = OnlineDbManager::Instance;
    if (!online) co_return;
    DestroyRows();
    ShowKeptLine();
    if (!online->LeaderboardDatas || !online->LeaderboardDatas->hasUserList) co_return;
    BuildRows(LayOutLeaderboard(*online->LeaderboardDatas, Player(), placeholderName));
    platform::CrashLog::Append("Leaderboard: " + std::to_string(rows_.size()) + " rows built");
}

// Gathers what the layout needs to know the player: id and rank from the manager, the rest from
// the preference store. Without a manager the id is empty and the rank 0.
LocalPlayer Leaderboard::Player() const {
    const platform::PreferenceStore& prefs = scene().Prefs();
    const OnlineDbManager* online = OnlineDbManager::Instance;
    LocalPlayer me;
    me.userId = online ? online->userId : std::string();
    me.rank = online ? online->Rank : 0;
    me.nickName = prefs.GetString("nick-name", "");
    me.bestScoreText = prefs.GetString("PlayerBestScore", "0");
    me.flag = prefs.GetInt("PLAYER_FLAG", kDefaultFlag);
    return me;
}

namespace {

/// The stored time of the kept ranking ("12/31/2026 18:42:07", local time) as a date every
/// language reads alike: "2026-12-31 18:42". Any other text is shown as it is.
std::string KeptTimeText(const std::string& stored) {
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    char tail = 0;
    if (std::sscanf(stored.c_str(), "%2d/%2d/%4d %2d:%2d:%2d%c", &month, &day, &year, &hour,
                    &minute, &second, &tail) != 6)
        return stored;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", year, month, day, hour, minute);
    return text;
}

}  // namespace

void Leaderboard::ShowKeptLine() {
    const OnlineDbManager* online = OnlineDbManager::Instance;
    const bool show = keptLine && online && online->RankingIsKept() && online->LeaderboardDatas;
    if (keptLine) {
        keptLine->SetActive(show);
        if (show) {
            std::string text = platform::Localization::Translate("RankingKept");
            const std::string when =
                KeptTimeText(scene().Prefs().GetString("LeaderBoardDataTime", "?"));
            if (const size_t at = text.find("{0}"); at != std::string::npos)
                text.replace(at, 3, when);
            keptLine->text = text;
        }
    }
    if (scroll && keptLineRoom > 0) {
        const float top = listTop + (show ? keptLineRoom : 0.0f);
        const float moved = top + scroll->anchoredPosition.y;  // the list's top moves down
        scroll->anchoredPosition.y = -top;
        scroll->sizeDelta.y -= moved;
    }
}

// Both rows_ and LeaderBoardPlayerNameHolder point at widgets under the content, so they are
// emptied together with it. Clearing the children alone would leave them dangling.
void Leaderboard::DestroyRows() {
    rows_.clear();
    LeaderBoardPlayerNameHolder = nullptr;
    if (leaderboardContent) leaderboardContent->ClearChildren();
}

void Leaderboard::BuildRows(const LeaderboardLayout& layout) {
    if (!leaderboardContent || !LeaderboardObject) {
        platform::Log::Error("Leaderboard: no row template or content to build the rows in");
        return;
    }
    leaderboardContent->sizeDelta = {0.0f, layout.contentHeight};
    if (scroll) scroll->contentHeight = layout.contentHeight;
    for (const LeaderboardRowView& view : layout.rows) {
        if (view.isGap) {
            AddGapRow(view);
            continue;
        }
        platform::Widget& row = AddRow(view);
        if (view.isPlayer) LeaderBoardPlayerNameHolder = &row;
    }
}

// The row's watch button, where the template's shape of it lies: copies of widgets keep no
// handlers, so the button is made here, with what it does.
void Leaderboard::AddWatchButton(platform::Widget& row, const std::string& userId) {
    auto* shape = dynamic_cast<platform::Panel*>(row.Find("Watch_Shape"));
    if (!shape) return;
    platform::Button& watch = row.AddChild<platform::Button>("Watch_Button");
    watch.anchorMin = shape->anchorMin;
    watch.anchorMax = shape->anchorMax;
    watch.pivot = shape->pivot;
    watch.anchoredPosition = shape->anchoredPosition;
    watch.sizeDelta = shape->sizeDelta;
    watch.color = shape->color;
    watch.cornerRadius = shape->cornerRadius;
    watch.handlerName = "Leaderboard.WatchBestGame";
    watch.onClick = [this, userId] { WatchBestGame(userId); };
    for (const auto& child : shape->Children()) platform::CopyWidget(*child, watch, child->name);
}

platform::Widget& Leaderboard::AddRow(const LeaderboardRowView& view) {
    platform::Widget& row =
        platform::CopyWidget(*LeaderboardObject, *leaderboardContent, "LeaderboardRow(Clone)");
    row.SetActive(true);
    row.anchoredPosition = {0.0f, view.y};
    SetText(row, "Username_Text", view.name);
    SetText(row, "Score_Text", view.score);
    SetText(row, "Rank_Text", view.rank);
    if (view.isPlayer)
        if (platform::Label* name = RowLabel(row, "Username_Text")) name->color = kPlayerRowColor;
    if (view.watchable) AddWatchButton(row, view.userId);
    rows_.push_back({&row, view.flag});
    SetFlag(rows_.back(), view.flag);
    return row;
}

// A row with the ellipsis in the rank column and nothing else, between rank 10 and the first
// neighbour, so that the jump in the ranks does not look like rows gone missing.
void Leaderboard::AddGapRow(const LeaderboardRowView& view) {
    platform::Widget& row =
        platform::CopyWidget(*LeaderboardObject, *leaderboardContent, "LeaderboardGap(Clone)");
    row.SetActive(true);
    row.anchoredPosition = {0.0f, view.y};
    if (auto* panel = dynamic_cast<platform::Panel*>(&row)) panel->color.a = 0.0f;
    SetText(row, "Rank_Text", view.rank);
    SetText(row, "Username_Text", "");
    SetText(row, "Score_Text", "");
    if (auto* flag = row.Find<platform::Image>("Flag")) flag->SetActive(false);
}

// The player may have changed their name or flag, or raised their best, since the rows were
// built.
void Leaderboard::LeaderBoardPlayerInfo() {
    if (!LeaderBoardPlayerNameHolder) return;
    const platform::PreferenceStore& prefs = scene().Prefs();
    platform::Widget& row = *LeaderBoardPlayerNameHolder;
    if (platform::Label* name = RowLabel(row, "Username_Text")) {
        name->text = PlayerRowName(Player());
        name->color = kPlayerRowColor;
    }
    SetText(row, "Score_Text", prefs.GetString("PlayerBestScore", "0"));
    for (Row& r : rows_)
        if (r.widget == &row) SetFlag(r, prefs.GetInt("PLAYER_FLAG", kDefaultFlag));
}

// The number is recorded even when the row has no "Flag" image to show it on.
void Leaderboard::SetFlag(Row& row, int flag) {
    row.flag = flag;
    if (auto* image = row.widget->Find<platform::Image>("Flag")) ShowFlag(*image, flag);
}
