/*
 * Decides which score a record ranks with and keeps the proved score apart from device writes. A
 * process-wide switch, off at first, steers RankRule and RankedScore; ranks already worked out do
 * not follow a later change. KeepVerifiedScore takes the field out, runs the write and puts the
 * field back.
 */
#include "verified_score.h"

#include <algorithm>
#include <atomic>

namespace server {
namespace {

std::atomic<bool> needsReplays{false};

// Missing, fractional and negative values count as 0.
int64_t Field(const nlohmann::json& record, const char* key) {
    const auto it = record.find(key);
    if (it == record.end() || !it->is_number_integer()) return 0;
    return std::max<int64_t>(0, it->get<int64_t>());
}

}  // namespace

void SetRankingNeedsReplays(bool needed) {
    needsReplays = needed;
}

bool RankingNeedsReplays() {
    return needsReplays;
}

int RankRule() {
    return needsReplays ? 2 : 1;
}

int64_t RankedScore(const nlohmann::json& record) {
    const int64_t claimed = Field(record, "score");
    if (!needsReplays) return claimed;
    // A claim of 5000 with 3000 proved ranks with 3000, and with 0 when nothing is proved.
    return std::min(claimed, Field(record, kVerifiedScoreField));
}

std::optional<std::string> StoredRecordProblem(const nlohmann::json& record,
                                               const std::string& id) {
    if (record.is_object() && record.contains(kVerifiedScoreField)) {
        const nlohmann::json& v = record[kVerifiedScoreField];
        if (!v.is_number_integer() || (!v.is_number_unsigned() && v.get<int64_t>() < 0))
            return std::string("verifiedScore must be an integer from 0 to 2^63-1");
        // Without the skip, RecordProblem would refuse the field as unknown.
        return RecordProblem(record, id, kVerifiedScoreField);
    }
    return RecordProblem(record, id);
}

std::optional<nlohmann::json> WithoutVerifiedScore(std::optional<nlohmann::json> record) {
    if (record && record->is_object()) record->erase(kVerifiedScoreField);
    return record;
}

WriteResult KeepVerifiedScore(const std::optional<nlohmann::json>& current,
                              const RecordWrite& write) {
    if (!current || !current->contains(kVerifiedScoreField)) return write(current);
    WriteResult result = write(WithoutVerifiedScore(current));
    // A removed record gets nothing back; otherwise a delete would leave a record holding only the
    // proved score.
    if (result.errorStatus || !result.record) return result;
    (*result.record)[kVerifiedScoreField] = (*current)[kVerifiedScoreField];
    return result;
}

}  // namespace server
