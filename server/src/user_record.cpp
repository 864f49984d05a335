/*
 * Validates, changes and ranks user records held as JSON objects. ApplyWrite resolves server
 * values in the incoming data, merges it into a copy of the current record and passes the merged
 * whole through RecordProblem, so a refusal leaves the caller's record as it was. RankFieldsOf
 * reads score and time leniently, with defaults, and LeaderboardRow builds its row on those same
 * fields. Nothing here keeps state: the clock comes in as nowMs.
 */
#include "user_record.h"

#include <limits>

#include "text_rules.h"
#include "verified_score.h"

namespace server {

using nlohmann::json;

namespace {

// Bounds the length, not the value: twenty nines pass although they exceed uint64_t, which is why
// RankFieldsOf guards against overflow itself.
bool IsDigits(const std::string& s, size_t maxLength) {
    if (s.empty() || s.size() > maxLength) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Unsigned values are compared apart, because 2^64-1 read as int64_t would be -1 and pass as a
// clientVersion. hi must not be negative, since it is cast to unsigned. A fraction, even 5.0, is
// refused.
bool IsIntegerIn(const json& v, int64_t lo, int64_t hi) {
    if (v.is_number_unsigned()) {
        const auto u = v.get<uint64_t>();
        return u <= static_cast<uint64_t>(hi) && (lo <= 0 || u >= static_cast<uint64_t>(lo));
    }
    if (!v.is_number_integer()) return false;
    const auto n = v.get<int64_t>();
    return n >= lo && n <= hi;
}

// Sees one field that is present; a missing field is no problem. The type is tested before
// get_ref, which throws on any other type.
std::optional<std::string> FieldProblem(const std::string& key, const json& v,
                                        const std::string& id) {
    if (key == "name") {
        if (!v.is_string()) return "name must be text";
        if (v.get_ref<const std::string&>().size() > kMaxNameBytes)
            return "name longer than " + std::to_string(kMaxNameBytes) + " bytes";
    } else if (key == "score") {
        if (!IsIntegerIn(v, 0, std::numeric_limits<int64_t>::max()))
            return "score must be an integer from 0 to 2^63-1";
    } else if (key == "userId") {
        if (!v.is_string() || v.get_ref<const std::string&>() != id)
            return "userId must be the record's own key";
    } else if (key == "lastUpdateTime") {
        if (!v.is_string() || !IsDigits(v.get_ref<const std::string&>(), 20))
            return "lastUpdateTime must be text of 1 to 20 decimal digits";
    } else if (key == "clientVersion") {
        if (!IsIntegerIn(v, std::numeric_limits<int32_t>::min(),
                         std::numeric_limits<int32_t>::max()))
            return "clientVersion must be a 32-bit integer";
    } else if (key == "flag") {
        if (!IsIntegerIn(v, 0, 183)) return "flag must be an integer from 0 to 183";
    } else {
        return "unknown field '" + key + "'";
    }
    return std::nullopt;
}

/// Replaces server values in v; the error text when v holds a malformed one or a bad key.
std::optional<std::string> ResolveServerValues(json& v, int64_t nowMs, bool asText) {
    if (!v.is_object()) {
        if (v.is_array())
            for (auto& item : v)
                if (auto p = ResolveServerValues(item, nowMs, false)) return p;
        return std::nullopt;
    }
    // Must come before the key check below, which refuses the dot in ".sv".
    if (v.contains(".sv")) {
        const json& sv = v[".sv"];
        if (v.size() != 1 || !sv.is_string() || sv.get_ref<const std::string&>() != "timestamp")
            return "unknown server value";
        // The assignment destroys the object sv refers to, so sv must not be read after it.
        v = asText ? json(std::to_string(nowMs)) : json(nowMs);
        return std::nullopt;
    }
    for (auto& [key, item] : v.items()) {
        if (auto p = KeyProblem(key)) return "invalid key: " + *p;
        if (auto p = ResolveServerValues(item, nowMs, false)) return p;
    }
    return std::nullopt;
}

WriteResult Refuse(int status, std::string text) {
    return {std::nullopt, status, std::move(text)};
}

}  // namespace

std::optional<std::string> RecordProblem(const json& record, const std::string& id,
                                         std::string_view skip) {
    if (!record.is_object()) return "a user record is an object";
    for (const auto& [key, value] : record.items()) {
        // An empty skip passes nothing over, not even a field whose key is empty.
        if (!skip.empty() && key == skip) continue;
        if (auto p = FieldProblem(key, value, id)) return p;
    }
    return std::nullopt;
}

json ReadPlace(const std::optional<json>& record, const RecordPlace& place) {
    if (!record || place.belowField) return nullptr;
    if (!place.field) return *record;
    const auto it = record->find(*place.field);
    return it == record->end() ? json(nullptr) : *it;
}

WriteResult ApplyWrite(const std::optional<json>& record, const RecordPlace& place, WriteKind kind,
                       json value, int64_t nowMs) {
    if (place.belowField) return Refuse(400, "record fields hold plain values, not children");
    // From here a delete takes the same path as a PUT of null.
    if (kind == WriteKind::Delete) value = nullptr;
    json next = record.value_or(json::object());
    const bool wholeRecord = !place.field && value.is_object();
    // Still right after the merge has moved the items out: a moved item leaves null behind, but
    // its key stays in value. A key written as null also counts, hence the extra next.contains
    // checks below.
    auto writesField = [&, wholeRecord](const char* key) {
        return place.field ? *place.field == key : wholeRecord && value.contains(key);
    };

    if (!place.field) {
        if (kind == WriteKind::Patch && !value.is_object())
            return Refuse(400, "PATCH needs an object of children");
        if (!value.is_object() && !value.is_null())
            return Refuse(400, "a user record is an object");
        if (value.is_object()) {
            for (auto& [key, item] : value.items()) {
                if (auto p = KeyProblem(key)) return Refuse(400, "invalid key: " + *p);
                if (auto p = ResolveServerValues(item, nowMs, key == "lastUpdateTime"))
                    return Refuse(400, *p);
            }
        }
        // PUT and DELETE start from nothing, so fields left out of the value disappear; PATCH
        // keeps them.
        if (kind != WriteKind::Patch) next = json::object();
        if (value.is_object())
            for (auto& [key, item] : value.items()) {
                if (item.is_null())
                    next.erase(key);
                else
                    next[key] = std::move(item);
            }
    } else {
        if (kind == WriteKind::Patch) return Refuse(400, "PATCH needs an object node");
        if (auto p = ResolveServerValues(value, nowMs, *place.field == "lastUpdateTime"))
            return Refuse(400, *p);
        if (value.is_null())
            next.erase(*place.field);
        else
            next[*place.field] = std::move(value);
    }

    // Judges the merged record, untouched fields included. It must run before the name check,
    // whose get_ref needs "name" to be text.
    if (auto p = RecordProblem(next, place.id)) return Refuse(400, *p);
    // Checked where it is written: a stored record from before the rule still loads.
    if (writesField("name") && next.contains("name"))
        if (auto p = DisplayTextProblem(next["name"].get_ref<const std::string&>()))
            return Refuse(400, "name: " + *p);
    // The time of a change is the server's: a client could otherwise win every tie with "0".
    if (writesField("lastUpdateTime") && next.contains("lastUpdateTime"))
        next["lastUpdateTime"] = std::to_string(nowMs);
    // Reached by a delete, a PUT of null or {}, and the removal of the last field.
    if (next.empty()) return {std::nullopt, 0, {}};
    return {std::move(next), 0, {}};
}

RankFields RankFieldsOf(const json& record) {
    RankFields f;
    f.score = RankedScore(record);
    if (const auto it = record.find("lastUpdateTime"); it != record.end() && it->is_string()) {
        const auto& text = it->get_ref<const std::string&>();
        uint64_t t = 0;
        bool ok = !text.empty();
        for (const char c : text) {
            // The limit is 1844674407370955160: ten times that plus 9 still fits in uint64_t.
            // Larger numbers count as odd and keep the default, so a parsed time never equals
            // UINT64_MAX.
            if (c < '0' || c > '9' || t > (UINT64_MAX - 9) / 10) {
                ok = false;
                break;
            }
            t = t * 10 + static_cast<uint64_t>(c - '0');
        }
        if (ok) f.updated = t;
    }
    return f;
}

// A missing or odd time ranks last but is shown as 0. The record must have passed the type checks:
// text in "flag", for one, would make value() throw.
json LeaderboardRow(const std::string& id, const json& record) {
    const RankFields f = RankFieldsOf(record);
    return json{{"clientVersion", record.value("clientVersion", 0)},
                {"lastUpdateTime", f.updated == UINT64_MAX ? 0 : f.updated},
                {"userId", id},
                {"flag", record.value("flag", 183)},
                {"score", f.score},
                {"name", record.value("name", std::string())}};
}

// Keys come out sorted, so equal rows give equal bytes.
std::string LeaderboardRowText(const std::string& id, const json& record) {
    return LeaderboardRow(id, record).dump();
}

}  // namespace server
