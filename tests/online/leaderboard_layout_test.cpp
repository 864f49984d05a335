// The leaderboard rows built from a reply: ranks, the player's row, the extra row and the
// layout numbers.
#include <gtest/gtest.h>

#include "online/leaderboard_layout.h"

namespace {

// Entry i gets a score of 1000 * (rows - i), so the list is already in descending order, and its
// own flag and name, so a test can tell which entry a row came from. An empty playerAt leaves no
// entry belonging to the player; otherwise it is the decimal index of an existing entry, since the
// subscript is unchecked.
LeaderboardClass Reply(int rows, int index, const std::string& playerAt = "") {
    LeaderboardClass reply;
    reply.index = index;
    reply.hasUserList = true;
    for (int i = 0; i < rows; ++i) {
        UserList r;
        r.userId = "id" + std::to_string(i) + "abcdef";
        r.name = "P" + std::to_string(i);
        r.score = 1000 * (rows - i);
        r.flag = i;
        reply.userList.push_back(r);
    }
    if (!playerAt.empty()) reply.userList[std::stoi(playerAt)].userId = "me";
    return reply;
}

// The id matches the one Reply writes at playerAt, which is how the player's own entry is
// recognised. The best score is text without separators, so it can be told from a formatted one.
LocalPlayer Me(int rank) {
    return {"me", rank, "Me", "1234", 58};
}

TEST(LeaderboardLayout, RowsAfterTheTenthCountUpToThePlayersRank) {
    const LeaderboardLayout l = LayOutLeaderboard(Reply(21, 57, "20"), Me(57), "user_000000");
    ASSERT_EQ(l.rows.size(), 22u) << "21 rows and the gap between rank 10 and rank 47";
    for (int i = 0; i < 10; ++i) EXPECT_EQ(l.rows[i].rank, std::to_string(i + 1));
    EXPECT_TRUE(l.rows[10].isGap);
    EXPECT_EQ(l.rows[10].rank, "\u2026");
    EXPECT_FALSE(l.rows[10].isPlayer);
    // Row 11 is entry 10, the first neighbour: 57 - 10 = 47 = 36 + 11. The last, row 21, gets 57.
    for (int i = 11; i < 22; ++i) EXPECT_EQ(l.rows[i].rank, std::to_string(36 + i));
    EXPECT_TRUE(l.rows[21].isPlayer);
    EXPECT_EQ(l.rows[21].name, "Me");
    // Exactly one, because the player is in the reply and so no extra row is added.
    EXPECT_EQ(std::count_if(l.rows.begin(), l.rows.end(), [](auto& r) { return r.isPlayer; }), 1);
    EXPECT_EQ(std::count_if(l.rows.begin(), l.rows.end(), [](auto& r) { return r.isGap; }), 1);
    EXPECT_FLOAT_EQ(l.contentHeight, 22 * 74.2f);
    EXPECT_FLOAT_EQ(l.rows[0].y, float((22 * 75) / 2 - 45));  // 780, the integer division
    // Rows step by 73.4 while the content height counts 74.2 for each, so the two numbers are not
    // interchangeable.
    EXPECT_FLOAT_EQ(l.rows[1].y, 780.0f - 73.4f);
    EXPECT_NEAR(l.rows[11].y, 780.0f - 11 * 73.4f, 0.01f) << "the gap takes one row's place";
    EXPECT_EQ(l.rows[0].score, "21.000");
}

// Ranked 15th: the reply lists the top ten and then ranks 5 to 15 around the player.
TEST(LeaderboardLayout, NeighboursThatReachIntoTheTopTenAreNotListedTwice) {
    LeaderboardClass reply = Reply(21, 15, "20");
    // The copies keep their user ids, so entries 10 to 15 repeat entries 4 to 9. Dropping these
    // six leaves 21 - 6 = 15 rows and no gap.
    for (int i = 10; i < 16; ++i) reply.userList[i] = reply.userList[i - 6];  // ranks 5 to 10
    const LeaderboardLayout l = LayOutLeaderboard(reply, Me(15), "user_000000");
    ASSERT_EQ(l.rows.size(), 15u);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(l.rows[i].rank, std::to_string(i + 1));
    EXPECT_EQ(l.rows[9].name, "P9");
    // Entry 16 is the first neighbour not yet listed, so it follows directly as rank 11.
    EXPECT_EQ(l.rows[10].name, "P16");
    EXPECT_TRUE(l.rows[14].isPlayer);
    EXPECT_FLOAT_EQ(l.contentHeight, 15 * 74.2f);
    // 15 * 75 = 1125, halved to 562 by the integer division, gives 517; a float division would
    // give 517.5.
    EXPECT_FLOAT_EQ(l.rows[0].y, float((15 * 75) / 2 - 45));
}

TEST(LeaderboardLayout, APlayerMissingFromTheReplyGetsAnExtraRow) {
    for (int index : {-1, 0, 12}) {
        SCOPED_TRACE(index);
        const int rank = std::max(index, 0);
        const LeaderboardLayout l = LayOutLeaderboard(Reply(5, index), Me(rank), "user_000000");
        ASSERT_EQ(l.rows.size(), 6u);
        EXPECT_FLOAT_EQ(l.contentHeight, 6 * 74.2f);
        for (int i = 0; i < 5; ++i) EXPECT_FALSE(l.rows[i].isPlayer);
        const LeaderboardRowView& extra = l.rows[5];
        EXPECT_TRUE(extra.isPlayer);
        // One past the five listed rows, whatever the index: even 12 does not show as the rank
        // here.
        EXPECT_EQ(extra.rank, "6");
        EXPECT_EQ(extra.score, "1234") << "the stored best, unformatted";
        EXPECT_EQ(extra.flag, 58);
        EXPECT_FLOAT_EQ(extra.y, l.rows[4].y - 73.4f);
    }
}

TEST(LeaderboardLayout, EmptyAndPlaceholderNamesShowTheIdAndMarkupStaysText) {
    LeaderboardClass reply = Reply(3, 4);
    reply.userList[0].name = "";
    reply.userList[1].name = "user_000000";
    reply.userList[2].name = "<color=red>x</color>";
    const LeaderboardLayout l = LayOutLeaderboard(reply, Me(4), "user_000000");
    // The fallback is "user_" and the first six characters of "id0abcdef".
    EXPECT_EQ(l.rows[0].name, "user_id0abc");
    EXPECT_EQ(l.rows[1].name, "user_id1abc");
    EXPECT_EQ(l.rows[2].name, "<color=red>x</color>");
}

// A name that would cut the row (NUL), break it (a newline) or turn it around (U+202E) loses
// those characters; a name left empty, the player's own too, shows the fallback, which takes
// six characters of the id, never six bytes.
TEST(LeaderboardLayout, NamesLoseWhatWouldBreakTheRowAndEmptyOnesShowTheFallback) {
    struct Case {
        std::string name, userId, shown;
    };
    const std::vector<Case> cases{
        {std::string("a\0b", 3), "id0", "ab"},
        {"line\nbreak\t", "id1", "linebreak"},
        {"\u202eevil", "id2", "evil"},
        {"\u2066\u200f\u061c", "\u00e9\u00e8\u00ea\u00eb\u00e0\u00e2\u00e4",
         "user_\u00e9\u00e8\u00ea\u00eb\u00e0\u00e2"},
        {"", "\u65e5\u672c\u8a9e\u306e\u540d\u524d\u3067\u3059",
         "user_\u65e5\u672c\u8a9e\u306e\u540d\u524d"},
    };
    LeaderboardClass reply = Reply(static_cast<int>(cases.size()), 1, "0");
    // Entry 0 is the player's, so the first case is left out here and checked on its own below.
    for (size_t i = 1; i < cases.size(); ++i) {
        reply.userList[i].name = cases[i].name;
        reply.userList[i].userId = cases[i].userId;
    }
    // The second nickname is not empty as stored, but becomes so once its newline and direction
    // mark are removed.
    for (const std::string& nick : {std::string(), std::string("\n\u202e")}) {
        LocalPlayer me = Me(1);
        me.nickName = nick;
        me.userId = "me";
        reply.userList[0].userId = "me";
        const LeaderboardLayout l = LayOutLeaderboard(reply, me, "user_000000");
        // An id shorter than six characters is used whole.
        EXPECT_EQ(l.rows[0].name, "user_me") << "the player's own empty name";
        for (size_t i = 1; i < cases.size(); ++i) EXPECT_EQ(l.rows[i].name, cases[i].shown) << i;
    }
    LeaderboardClass first = Reply(1, 1);
    first.userList[0].name = cases[0].name;
    // No entry has the id "me", so row 0 is another player's and shows the name from the reply.
    EXPECT_EQ(LayOutLeaderboard(first, Me(5), "user_000000").rows[0].name, cases[0].shown);
}

}  // namespace
