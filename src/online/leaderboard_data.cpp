/*
 * Turns reply text into a LeaderboardClass, field by field. Each reader writes its target only
 * when the key is there with a fitting value, so the struct defaults survive everything else.
 */
#include "online/leaderboard_data.h"

#include <limits>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

template <class T>
void ReadInteger(const json& object, const char* key, T& out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) return;
    // nlohmann holds non-negative numbers as unsigned, so they are compared as such; one above the
    // int64 range would turn negative otherwise. For a 32-bit field 2147483647 is stored and
    // 2147483648 leaves the default.
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        if (v <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())) out = static_cast<T>(v);
        return;
    }
    const auto v = it->get<std::int64_t>();
    if (v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max())
        out = static_cast<T>(v);
}

void ReadText(const json& object, const char* key, std::string& out) {
    const auto it = object.find(key);
    if (it != object.end() && it->is_string()) out = it->get<std::string>();
}

UserList ReadRow(const json& row) {
    UserList out;
    // A broken row still yields an entry with defaults: ranks are counted from positions in the
    // list, so dropping it would shift the rows after it.
    if (!row.is_object()) return out;
    ReadInteger(row, "clientVersion", out.clientVersion);
    if (const auto it = row.find("lastUpdateTime"); it != row.end() && it->is_number())
        out.lastUpdateTime = it->get<float>();
    ReadText(row, "userId", out.userId);
    ReadInteger(row, "flag", out.flag);
    ReadInteger(row, "score", out.score);
    ReadText(row, "name", out.name);
    return out;
}

}  // namespace

std::optional<LeaderboardClass> ParseLeaderboard(const std::string& text, std::string& error) {
    // With exceptions turned off, bad text comes back as a discarded value.
    const json reply = json::parse(text, nullptr, false);
    if (reply.is_discarded() || !reply.is_object()) {
        error = reply.is_discarded() ? "not JSON" : "not a JSON object";
        return std::nullopt;
    }
    LeaderboardClass out;
    ReadInteger(reply, "index", out.index);
    if (const auto it = reply.find("userList"); it != reply.end() && it->is_array()) {
        out.hasUserList = true;
        for (const json& row : *it) out.userList.push_back(ReadRow(row));
    }
    return out;
}
