#pragma once

#include <cstdint>
#include <string>

/// The player's record as it is stored under "UsersV2/<userId>".
struct User {
    std::string name;
    std::int64_t score = 0;
    std::string userId;
    std::string lastUpdateTime;  ///< ms since 1970 as decimal digits
    std::int32_t clientVersion = 0;
    std::int32_t flag = 183;

    User(std::string username, std::int64_t score, std::string userId, std::int32_t flag,
         std::int32_t clientVersion, std::string lastUpdateTime);

    /// One JSON object with the six keys in field order; the time as a string of digits.
    std::string ToJson() const;
};

/// Now as milliseconds since 1970-01-01 00:00 UTC, in decimal digits.
std::string TimeStampText();
