#pragma once

#include <string>
#include <vector>

#include "online/leaderboard_data.h"

/// One row of the leaderboard list as the screen shows it.
struct LeaderboardRowView {
    std::string name;
    std::string score;
    std::string rank;
    int flag = 183;
    bool isPlayer = false;   ///< the player's own row: name in red, its flag follows flag changes
    bool isGap = false;      ///< no player: the ranks between this row's neighbours are not listed
    float y = 0.0f;          ///< anchored vertical position in the content
    std::string userId;      ///< whose row it is
    bool watchable = false;  ///< a top-ten row: its player's best game can be watched
};

struct LeaderboardLayout {
    float contentHeight = 0.0f;
    std::vector<LeaderboardRowView> rows;
};

/// What the player's own rows show: the local nickname, the stored best (unformatted digits)
/// and the stored flag.
struct LocalPlayer {
    std::string userId;
    int rank = 0;
    std::string nickName;
    std::string bestScoreText = "0";
    int flag = 183;
};

/// The name on the player's own row: the nickname, or for an empty one the fallback name, as
/// every other row shows it.
std::string PlayerRowName(const LocalPlayer& player);

/// The rows of a reply: rows 1 to 10 ranked 1 to 10, the rows after them counting up from
/// rank - 10 (the reply lists the player's neighbours there), the player's row marked, and one
/// extra row for the player when the reply does not list them; where ranks are left out (from
/// the top ten to the neighbours) a gap row marks it. Rows 73.4 apart, the content
/// 74.2 per row high. Names that are empty or the placeholder show "user_" and six characters
/// of the row's id.
LeaderboardLayout LayOutLeaderboard(const LeaderboardClass& reply, const LocalPlayer& player,
                                    const std::string& placeholderName);
