#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// One row of the leaderboard reply.
struct UserList {
    std::int32_t clientVersion = 0;
    float lastUpdateTime = 0.0f;
    std::string userId;
    std::int32_t flag = 183;
    std::int64_t score = 0;
    std::string name;
};

/// The leaderboard reply: the player's rank (from 1; below 0 means none) and the rows.
struct LeaderboardClass {
    std::int32_t index = 0;
    std::vector<UserList> userList;
    bool hasUserList = false;  ///< the reply held a row list at all
};

/// Parses a reply; keys it lacks keep their defaults, other keys are ignored, and a value of
/// the wrong type counts as missing. nullopt (with the reason in error) when text is not a
/// JSON object.
std::optional<LeaderboardClass> ParseLeaderboard(const std::string& text, std::string& error);
