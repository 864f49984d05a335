#pragma once

#include <string>
#include <vector>

#include "online/leaderboard_layout.h"
#include "platform/scene/component.h"
#include "platform/scene/single_instance.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"
#include "platform/ui/scroll_view.h"

/// The leaderboard screen: the rows of this start's leaderboard in a scroll view, built once
/// the download has ended (or the offline start has taken over the cached reply) and kept
/// until the next build; opening the screen only shows them. The player's row is in red and
/// shows the local nickname, best score and flag.
class Leaderboard : public platform::Component, public platform::SingleInstance<Leaderboard> {
  public:
    // Set in the scene.
    platform::Widget* leaderboardScreen = nullptr;  ///< the screen over the game
    platform::Panel* leaderboardPanel = nullptr;    ///< the card that pops in
    platform::ScrollView* scroll = nullptr;
    platform::Widget* leaderboardContent = nullptr;  ///< the rows' parent inside the scroll view
    /// The row: "Rank_Text", "Flag", "Username_Text" and "Score_Text"; hidden, copied per row.
    const platform::Widget* LeaderboardObject = nullptr;
    /// The line over the list that says the rows were kept from an earlier download, when,
    /// and that the service cannot be reached now; the list moves down to make room for it.
    platform::Label* keptLine = nullptr;
    float listTop = 0.0f;       ///< the scroll view's top without the line
    float keptLineRoom = 0.0f;  ///< how far the list moves down for it
    /// The name that rows show as "user_" and six characters of their id instead.
    std::string placeholderName = "user_000000";

    /// The row that shows the player, if any.
    platform::Widget* LeaderBoardPlayerNameHolder = nullptr;

    /// A row as it was built, and the flag it shows.
    struct Row {
        platform::Widget* widget = nullptr;
        int flag = 0;
    };
    /// The rows in order, for the state dump and the tests.
    const std::vector<Row>& Rows() const { return rows_; }

    /// Builds the rows again from the online manager's reply (a timed sequence: it waits for
    /// this start's download); a build still waiting is replaced.
    void StartGetLeaderboard();
    /// Each time the screen opens: the pop-in, the player's row refreshed, the list at its top.
    void OnShown();
    /// The close button and the back key.
    void OnLeaderboardCloseButtonPressed();
    /// The player's row shows the stored nickname, best score and flag.
    void LeaderBoardPlayerInfo();

    void Awake() override;
    /// Fetches the replay that proved `userId`'s ranked best and plays it for the player to
    /// watch (leaderboard_watch.cpp); a player with none proved is said so in the log.
    void WatchBestGame(const std::string& userId);

  private:
    platform::Task GetLeaderboard();
    void DestroyRows();
    void BuildRows(const LeaderboardLayout& layout);
    platform::Widget& AddRow(const LeaderboardRowView& view);
    void AddGapRow(const LeaderboardRowView& view);
    void AddWatchButton(platform::Widget& row, const std::string& userId);
    LocalPlayer Player() const;
    /// Shows or hides the kept-ranking line as this start's rows need it, in the language of now.
    void ShowKeptLine();

    void SetFlag(Row& row, int flag);

    std::vector<Row> rows_;
    platform::TaskId building_ = 0;
};

/// The row's own colour for the player's name.
inline constexpr glm::vec4 kPlayerRowColor{1.0f, 0.0f, 0.0f, 1.0f};
