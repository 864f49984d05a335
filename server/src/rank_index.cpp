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
    if (first < 1) first = 1;
    if (last < first || static_cast<size_t>(first) > tree_.size()) return ids;
    auto it = tree_.find_by_order(static_cast<size_t>(first - 1));
    for (int64_t r = first; r <= last && it != tree_.end(); ++r, ++it) ids.push_back(it->id);
    return ids;
}

}  // namespace server
