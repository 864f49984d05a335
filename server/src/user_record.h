#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace server {

/// The root node under which every device keeps its record.
inline constexpr const char* kUsersRoot = "UsersV2";
/// Longest nickname, in bytes of UTF-8 (42 CJK characters, 128 Latin letters).
inline constexpr size_t kMaxNameBytes = 128;

/// Why a user record is refused, or empty when it is valid. A record is an object holding only
/// these fields: "name" text of at most kMaxNameBytes, "score" an integer 0..2^63-1, "userId"
/// the record's own key, "lastUpdateTime" 1 to 20 decimal digits, "clientVersion" a 32-bit
/// integer, "flag" an integer 0..183. A field named `skip` is passed over, for one the service
/// keeps beside those.
std::optional<std::string> RecordProblem(const nlohmann::json& record, const std::string& id,
                                         std::string_view skip = {});

/// A request's place inside one record: the record itself, one field, or below a field.
struct RecordPlace {
    std::string id;
    std::optional<std::string> field;
    bool belowField = false;  ///< a path under a field: never holds a value
};

/// The value at place in record (null when absent), as a GET answers it.
nlohmann::json ReadPlace(const std::optional<nlohmann::json>& record, const RecordPlace& place);

enum class WriteKind { Put, Patch, Delete };

/// The outcome of applying a write to a record: the new record (nullopt: no record) or a
/// refusal with its HTTP status.
struct WriteResult {
    std::optional<nlohmann::json> record;
    int errorStatus = 0;  ///< 0 on success
    std::string error;
};

/// Applies a PUT / PATCH / DELETE of value at place to record. {".sv":"timestamp"} anywhere in
/// value stands for nowMs (as its decimal text in "lastUpdateTime"); a "lastUpdateTime" written
/// in any form becomes nowMs, and a written "name" must pass DisplayTextProblem. An emptied record
/// is removed. The result is type-checked; nothing is half-applied.
WriteResult ApplyWrite(const std::optional<nlohmann::json>& record, const RecordPlace& place,
                       WriteKind kind, nlohmann::json value, int64_t nowMs);

/// The record's rank fields, with the defaults a missing or odd field gets.
struct RankFields {
    int64_t score = 0;
    uint64_t updated = UINT64_MAX;  ///< a record never updated ranks after its equals
};
RankFields RankFieldsOf(const nlohmann::json& record);

/// One leaderboard row as the game reads it.
nlohmann::json LeaderboardRow(const std::string& id, const nlohmann::json& record);
/// The same row as the text an answer carries; stores keep it beside the record.
std::string LeaderboardRowText(const std::string& id, const nlohmann::json& record);

}  // namespace server
