/*
 * Builds the player's record, turns it into the JSON text that is stored, and makes the time stamp
 * such a record carries.
 */
#include "online/user_record.h"

#include <chrono>

#include <nlohmann/json.hpp>

User::User(std::string username, std::int64_t score, std::string userId, std::int32_t flag,
           std::int32_t clientVersion, std::string lastUpdateTime)
    : name(std::move(username)),
      score(score),
      userId(std::move(userId)),
      lastUpdateTime(std::move(lastUpdateTime)),
      clientVersion(clientVersion),
      flag(flag) {}

std::string User::ToJson() const {
    // ordered_json keeps the order of insertion, where plain json would sort the keys by name.
    nlohmann::ordered_json j;
    j["name"] = name;
    j["score"] = score;
    j["userId"] = userId;
    j["lastUpdateTime"] = lastUpdateTime;
    j["clientVersion"] = clientVersion;
    j["flag"] = flag;
    // a damaged (non-UTF-8) stored name is sent with U+FFFD instead of throwing
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string TimeStampText() {
    using namespace std::chrono;
    // One and a half seconds after the start of 1970 gives "1500".
    return std::to_string(
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}
