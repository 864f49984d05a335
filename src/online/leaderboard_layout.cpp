#include "online/leaderboard_layout.h"

#include <algorithm>

#include "core/number_format.h"
#include "online/name_text.h"

namespace {

constexpr float kRowHeight = 74.2f;
constexpr float kRowSpacing = 73.4f;

}  // namespace

namespace {

struct NumberedRow {
    const UserList* row;
    int rank;
};

// Rows 1 to 10 are the top ten; the rows after them are the player's neighbours, counted up
// from rank - 10. For a rank from 11 to 20 the neighbours reach back into the top ten: those
// rows are already listed above and are left out rather than shown twice.
std::vector<NumberedRow> NumberRows(const std::vector<UserList>& list, int playerRank) {
    std::vector<NumberedRow> numbered;
    int c = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        c = (i == 10 && playerRank > 10) ? playerRank - 10 : c + 1;
        if (i >= 10 && c <= 10) continue;
        numbered.push_back({&list[i], c});
    }
    return numbered;
}

}  // namespace

std::string PlayerRowName(const LocalPlayer& player) {
    const std::string name = ShowableName(player.nickName);
    return name.empty() ? FallbackName(player.userId) : name;
}

LeaderboardLayout LayOutLeaderboard(const LeaderboardClass& reply, const LocalPlayer& player,
                                    const std::string& placeholderName) {
    LeaderboardLayout out;
    const std::vector<NumberedRow> list = NumberRows(reply.userList, player.rank);
    const bool hasId = std::any_of(list.begin(), list.end(), [&](const NumberedRow& r) {
        return r.row->userId == player.userId;
    });
    const int count = static_cast<int>(list.size());
    int gaps = 0;
    for (int i = 1; i < count; ++i) gaps += list[i].rank > list[i - 1].rank + 1;
    const int entries = count + gaps;
    out.contentHeight = static_cast<float>(entries + (hasId ? 0 : 1)) * kRowHeight;
    float y = static_cast<float>((entries * 75) / 2 - 45);
    for (int i = 0; i < count; ++i) {
        const UserList& row = *list[i].row;
        const int c = list[i].rank;
        if (i > 0 && c > list[i - 1].rank + 1) {
            // the ranks between the top ten and the player's neighbours are not listed
            LeaderboardRowView gap;
            gap.isGap = true;
            gap.rank = "\u2026";
            gap.y = y;
            out.rows.push_back(gap);
            y -= kRowSpacing;
        }
        LeaderboardRowView view;
        const std::string name = ShowableName(row.name);
        view.name = (name.empty() || name == placeholderName) ? FallbackName(row.userId) : name;
        view.score = ConvertScoresToSplitted(row.score);
        view.rank = std::to_string(c);
        view.flag = row.flag;
        view.y = y;
        view.userId = row.userId;
        // a best of 0 proves nothing: there is no game to watch
        view.watchable = i < 10 && !row.userId.empty() && row.score > 0;
        if (c == player.rank) {
            view.isPlayer = true;
            view.name = PlayerRowName(player);
        }
        out.rows.push_back(view);
        if (i == count - 1 && !hasId) {
            LeaderboardRowView extra;
            extra.name = PlayerRowName(player);
            extra.score = player.bestScoreText;
            extra.rank = std::to_string(c + 1);
            extra.flag = player.flag;
            extra.isPlayer = true;
            extra.y = y - kRowSpacing;
            out.rows.push_back(extra);
        }
        y -= kRowSpacing;
    }
    return out;
}
