/*
 * Describes the online side of the game as JSON: the account and score data, the leaderboard as
 * its widgets show it, and the player's name. DumpOnline returns one object with a member for each
 * part that exists, and DumpState merges these members into its top level. Leaderboard texts are
 * read from the row widgets, not from the reply, so the two can be compared.
 */
#include "app/state_dump_online.h"

#include <cmath>

#include "online/leaderboard.h"
#include "online/name_updater.h"
#include "online/online_db_manager.h"
#include "online/profile_handler.h"
#include "platform/ui/label.h"

using nlohmann::json;

namespace {

double Round(double v) {
    // Adding 0.0 turns a negative zero into a plain zero, so -0.0002 is written as 0.0.
    return std::round(v * 1000.0) / 1000.0 + 0.0;
}

json Color(glm::vec4 c) {
    return json::array({Round(c.r), Round(c.g), Round(c.b), Round(c.a)});
}

json DumpOnlineDbManager(const OnlineDbManager& m) {
    // Stays null until there is a reply, which keeps "no reply" apart from a reply with 0 rows.
    json reply = nullptr;
    if (m.LeaderboardDatas)
        reply = {{"index", m.LeaderboardDatas->index},
                 {"rows", m.LeaderboardDatas->userList.size()},
                 {"hasUserList", m.LeaderboardDatas->hasUserList}};
    return {{"userId", m.userId},
            {"UserData", m.UserData},
            {"Username", m.Username},
            {"UsernameText", m.UsernameText},
            {"Score", m.Score},
            {"ScoreText", m.ScoreText},
            {"Rank", m.Rank},
            {"PlayerGlobalPlacement", m.PlayerGlobalPlacement},
            {"bundleVersionCode", m.bundleVersionCode},
            {"dependencyStatus", m.dependencyStatus},
            {"online", m.online},
            {"loggedIn", m.LoggedIn()},
            {"internetReachable", m.InternetReachable()},
            {"jsonRequestDone", m.JsonRequestDone()},
            {"knownOnlineScore", m.KnownOnlineScore()},
            {"LeaderboardDatas", reply}};
}

// A row without that label gives an empty string, the same as a label with no text.
std::string Text(const platform::Widget& row, const char* name) {
    const auto* label = row.Find<platform::Label>(name);
    return label ? label->text : std::string();
}

json DumpLeaderboard(const Leaderboard& board) {
    json rows = json::array();
    int holder = -1;
    for (const Leaderboard::Row& r : board.Rows()) {
        const auto* name = r.widget->Find<platform::Label>("Username_Text");
        // Taken before the row is added, so the current size is the index this row will get: a
        // match on the third row gives 2. If no row matches, holder stays -1 and is written as
        // null.
        if (r.widget == board.LeaderBoardPlayerNameHolder) holder = int(rows.size());
        rows.push_back({{"name", Text(*r.widget, "Username_Text")},
                        {"score", Text(*r.widget, "Score_Text")},
                        {"rank", Text(*r.widget, "Rank_Text")},
                        {"flag", r.flag},
                        {"color", name ? Color(name->color) : json(nullptr)},
                        {"y", Round(r.widget->anchoredPosition.y)}});
    }
    const platform::Widget* content = board.leaderboardContent;
    return {
        {"rows", rows},
        {"LeaderBoardPlayerNameHolder", holder < 0 ? json(nullptr) : json(holder)},
        {"contentHeight", content ? Round(content->sizeDelta.y) : 0.0},
        {"scrollOffset", board.scroll ? Round(board.scroll->ScrollOffset()) : 0.0},
        {"panelScale", board.leaderboardPanel ? Round(board.leaderboardPanel->localScale.x) : 0.0},
        {"shown", board.leaderboardScreen && board.leaderboardScreen->ActiveSelf()}};
}

json DumpProfile(platform::Scene& scene, const ProfileHandler& handler) {
    json labels = json::object();
    for (const auto& o : scene.Objects())
        if (o->Exists())
            if (const auto* u = o->GetComponent<NameUpdater>(); u && u->NickNameText)
                labels[u->NickNameText->name] = u->NickNameText->text;
    const platform::InputField* field = handler.NickNameInputField;
    return {{"NickNameText", handler.NickNameText},
            {"NickNameInputField", field ? json(field->text) : json(nullptr)},
            {"nameLabels", labels}};
}

}  // namespace

json DumpOnline(platform::Scene& scene) {
    json out = json::object();
    if (const OnlineDbManager* m = OnlineDbManager::Instance)
        out["OnlineDbManager"] = DumpOnlineDbManager(*m);
    if (const Leaderboard* board = Leaderboard::Instance)
        out["Leaderboard"] = DumpLeaderboard(*board);
    // The profile handler is reached through the manager, so its part is missing when either is.
    if (const OnlineDbManager* m = OnlineDbManager::Instance; m && m->profileHandler)
        out["ProfileHandler"] = DumpProfile(scene, *m->profileHandler);
    return out;
}
