#include "scene/leaderboard_builder.h"

#include "online/online_db_manager.h"
#include "scene/hud_widgets.h"

using platform::Image;
using platform::Label;
using platform::Panel;
using platform::Widget;

namespace {

using hud::Add;
using hud::AddCloseButton;
using hud::AddGameText;
using hud::AddLabel;
using hud::AddScreen;
using hud::Place;

constexpr glm::vec2 kCardSize{900, 1500};
// The list fills the card between the title and the close button.
constexpr float kListTop = 150;
constexpr float kListBottom = 220;
constexpr float kListWidth = 840;
// The kept-ranking line takes this much off the top of the list while it shows.
constexpr float kKeptLineRoom = 110;
constexpr float kKeptLineFont = 32;
// A row is a little lower than the spacing the rows are laid out at, so that they never touch.
constexpr glm::vec2 kRowSize{820, 66};
constexpr float kRowFont = 38;

Label& AddRowText(Widget& row, const char* name, glm::vec2 anchor, float x, float width,
                  platform::TextAlign align) {
    Label& l = AddGameText(row, name, "", kRowFont);
    Place(l, anchor, anchor, {x, 0}, {width, 60});
    l.align = align;
    return l;
}

// The row every entry of the list is copied from: rank, flag, name and score.
void BuildRowTemplate(Widget& parent) {
    Panel& row = parent.AddChild<Panel>("LeaderboardRow");
    Place(row, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, kRowSize);
    row.color = {1.0f, 1.0f, 1.0f, 0.07f};
    row.cornerRadius = 16;
    row.raycastTarget = false;  // a drag over the rows scrolls the list
    AddRowText(row, "Rank_Text", {0.0f, 0.5f}, 12, 120, platform::TextAlign::Center);
    Image& flag = row.AddChild<Image>("Flag");
    Place(flag, {0.0f, 0.5f}, {0.0f, 0.5f}, {142, 0}, {66, 44});
    flag.raycastTarget = false;
    AddRowText(row, "Username_Text", {0.0f, 0.5f}, 228, 300, platform::TextAlign::Left);
    // a top-ten row opens its player's best game: the shape of its button, which each row
    // makes a button of (a copied button would keep no handler)
    Panel& watch = row.AddChild<Panel>("Watch_Shape");
    Place(watch, {0.0f, 0.5f}, {0.0f, 0.5f}, {532, 0}, {60, 52});
    watch.color = hud::kButtonColor;
    watch.cornerRadius = 14;
    watch.raycastTarget = false;
    watch.SetActive(false);
    Label& play = AddGameText(watch, "Watch_Text", ">", 34);
    Stretch(play);
    play.align = platform::TextAlign::Center;
    play.raycastTarget = false;
    AddRowText(row, "Score_Text", {1.0f, 0.5f}, -20, 230, platform::TextAlign::Right);
    row.SetActive(false);
}

}  // namespace

void BuildLeaderboardScreen(UIController& ui, Widget& root) {
    Panel* card = nullptr;
    AddScreen(ui, root, ui.leaderboardScreen, "LeaderboardTitle", &card);
    card->sizeDelta = kCardSize;
    platform::ScrollView& scroll = Add(ui, *card, ui.leaderboardScroll);
    Place(scroll, {0.5f, 1.0f}, {0.5f, 1.0f}, {0, -kListTop},
          {kListWidth, kCardSize.y - kListTop - kListBottom});
    // the content hangs from the top of the list, as tall as its rows
    Widget& content = Add(ui, scroll, ui.leaderboardContent);
    content.anchorMin = {0.0f, 1.0f};
    content.anchorMax = {1.0f, 1.0f};
    content.pivot = {0.5f, 1.0f};
    content.sizeDelta = {0, 0};
    BuildRowTemplate(*card);

    Label& offline =
        AddLabel(*card, ui.NameOf(ui.internetMessage), "NoInternet", 44, hud::kSoftWhite);
    Place(offline, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {760, 260});
    offline.wrap = true;
    offline.SetActive(false);
    ui.internetMessage = &offline;
    // over the list when its rows are a ranking kept from an earlier download
    Label& kept =
        AddGameText(*card, ui.NameOf(ui.leaderboardKeptLine), "", kKeptLineFont, hud::kSoftWhite);
    Place(kept, {0.5f, 1.0f}, {0.5f, 1.0f}, {0, -kListTop}, {kListWidth, kKeptLineRoom - 10});
    kept.wrap = true;
    kept.SetActive(false);
    ui.leaderboardKeptLine = &kept;
    // through the HUD, which hands it to the Leaderboard once there is one
    AddCloseButton(
        *card, "leaderboardCloseButton", "Close", [&ui] { ui.OnCloseLeaderboardButtonPressed(); },
        "Leaderboard.OnLeaderboardCloseButtonPressed");
}

Leaderboard& CreateLeaderboard(platform::Scene& scene, UIController& ui, OnlineDbManager& online) {
    auto& board = scene.CreateObject("Leaderboard").AddComponent<Leaderboard>();
    board.leaderboardScreen = ui.leaderboardScreen;
    board.leaderboardPanel = ui.leaderboardScreen->Find<Panel>("leaderboardScreenCard");
    board.scroll = ui.leaderboardScroll;
    board.leaderboardContent = ui.leaderboardContent;
    board.LeaderboardObject = board.leaderboardPanel->Find("LeaderboardRow");
    board.keptLine = ui.leaderboardKeptLine;
    board.listTop = kListTop;
    board.keptLineRoom = kKeptLineRoom;
    // a name no player picked: the default form with the id left out
    board.placeholderName = "user_000000";
    online.leaderboardScreen = &board.gameObject();
    online.internetMessage = ui.internetMessage;
    online.onLeaderboardData = [&board] { board.StartGetLeaderboard(); };
    return board;
}
