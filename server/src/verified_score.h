#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "user_record.h"

namespace server {

/// The score a replay proved, kept in the record by the service alone: no device can write
/// it, and a device's own writes keep it.
inline constexpr const char* kVerifiedScoreField = "verifiedScore";

/// With replays required (the service verifies them), a record ranks with the best its
/// replays proved, never above the score it claims, and with 0 while none is proved. Without,
/// it ranks with the score it claims. Set once at start, before the store is opened.
void SetRankingNeedsReplays(bool needed);
bool RankingNeedsReplays();

/// The rule ranks are worked out under: 1 with the claimed score, 2 with the proved one. Stores
/// keep it beside every rank they keep, so that a start under the other rule (verification
/// turned on or off) works those ranks out again instead of trusting them.
int RankRule();

/// The one place that decides the score a record ranks with.
int64_t RankedScore(const nlohmann::json& record);

/// What is wrong with a record as a store keeps it (the fields a device writes, and the
/// verified score the service adds); nothing when it is sound.
std::optional<std::string> StoredRecordProblem(const nlohmann::json& record, const std::string& id);

/// The record without the service's own field, as its owner reads and writes it.
std::optional<nlohmann::json> WithoutVerifiedScore(std::optional<nlohmann::json> record);

/// Runs a device's write on the record as the device knows it (no verified score), then gives
/// the verified score back to the record it leaves.
using RecordWrite = std::function<WriteResult(const std::optional<nlohmann::json>&)>;
WriteResult KeepVerifiedScore(const std::optional<nlohmann::json>& current,
                              const RecordWrite& write);

}  // namespace server
