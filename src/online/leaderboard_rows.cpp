// The rows of the leaderboard screen: built from the online manager's reply once its download
// has ended, and the player's row kept up to date.
#include "online/flag_sprites.h"
#include "online/leaderboard.h"
#include "online/leaderboard_flag.h"
#include "online/online_db_manager.h"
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
    StopCoroutine(building_);
    building_ = StartCoroutine(GetLeaderboard());
}

platform::Task Leaderboard::GetLeaderboard() {
    // offline, the rows of the last online start are all there is: nothing is built or removed
    if (!OnlineDbManager::Instance || !OnlineDbManager::Instance->InternetReachable()) co_return;
    co_await platform::WaitUntil(
        [] { return !OnlineDbManager::Instance || OnlineDbManager::Instance->JsonRequestDone(); });
    const OnlineDbManager* online = OnlineDbManager::Instance;
    if (!online) co_return;
    DestroyRows();
    if (!online->LeaderboardDatas || !online->LeaderboardDatas->hasUserList) co_return;
    BuildRows(LayOutLeaderboard(*online->LeaderboardDatas, Player(), placeholderName));
    platform::CrashLog::Append("Leaderboard: " + std::to_string(rows_.size()) + " rows built");
}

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

// The player may have changed their name or flag, or raised their best, since the rows were
// built.
void Leaderboard::LeaderBoardPlayerInfo() {
    if (!LeaderBoardPlayerNameHolder) return;
    const platform::PreferenceStore& prefs = scene().Prefs();
    platform::Widget& row = *LeaderBoardPlayerNameHolder;
    if (platform::Label* name = RowLabel(row, "Username_Text")) {
        name->text = prefs.GetString("nick-name", "");
        name->color = kPlayerRowColor;
    }
    SetText(row, "Score_Text", prefs.GetString("PlayerBestScore", "0"));
    for (Row& r : rows_)
        if (r.widget == &row) SetFlag(r, prefs.GetInt("PLAYER_FLAG", kDefaultFlag));
}

void Leaderboard::SetFlag(Row& row, int flag) {
    row.flag = flag;
    if (auto* image = row.widget->Find<platform::Image>("Flag")) ShowFlag(*image, flag);
}
