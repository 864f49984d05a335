// Reading the leaderboard reply: missing or mistyped keys keep their defaults, and a body that
// is no JSON object is refused (so it never replaces the cached reply).
#include <gtest/gtest.h>

#include "online/leaderboard_data.h"

namespace {

TEST(LeaderboardData, MissingAndMistypedKeysKeepTheirDefaults) {
    std::string error;
    const auto reply = ParseLeaderboard(
        R"({"index": 57, "extra": 1, "userList": [{"userId": "a", "score": 12,
            "lastUpdateTime": 1766550000000}, {"flag": "x", "score": -1, "name": 5}]})",
        error);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->index, 57);
    ASSERT_EQ(reply->userList.size(), 2u);
    EXPECT_EQ(reply->userList[0].flag, 183);
    EXPECT_EQ(reply->userList[0].score, 12);
    EXPECT_GT(reply->userList[0].lastUpdateTime, 1e12f);
    EXPECT_EQ(reply->userList[1].flag, 183) << "a text flag counts as missing";
    EXPECT_EQ(reply->userList[1].name, "");
}

TEST(LeaderboardData, ABodyThatIsNoJsonObjectIsRefused) {
    for (const char* body : {"", "<html>portal</html>", "[1,2]", "{\"index\": 3", "null"}) {
        std::string error;
        EXPECT_FALSE(ParseLeaderboard(body, error)) << body;
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    const auto noList = ParseLeaderboard(R"({"index": 99999999999})", error);
    ASSERT_TRUE(noList);
    EXPECT_EQ(noList->index, 0) << "out of range keeps the default";
    EXPECT_FALSE(noList->hasUserList);
}

}  // namespace
