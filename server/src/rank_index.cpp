#include "rank_index.h"

#include <cstdio>

namespace server {

namespace {
constexpr size_t kHexDigits = 16;

std::string Hex(uint64_t v) {
    char text[kHexDigits + 1];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return std::string(text, kHexDigits);
}
}  // namespace

std::string RankKey::Encoded() const {
    // Fixed-width hex keeps byte order equal to number order; the score is inverted so that
    // the higher score sorts first.
    const uint64_t inverted = static_cast<uint64_t>(INT64_MAX) - static_cast<uint64_t>(score);
    return Hex(inverted) + Hex(updated) + id;
}

std::string RankKey::IdOfEncoded(const std::string& encoded) {
    return encoded.size() > 2 * kHexDigits ? encoded.substr(2 * kHexDigits) : std::string();
}

std::vector<std::string> RankIndex::IdsAt(int64_t first, int64_t last) const {
    std::vector<std::string> ids;
    ForEachAt(first, last, [&](const RankKey& key) { ids.push_back(key.id); });
    return ids;
}

}  // namespace server
