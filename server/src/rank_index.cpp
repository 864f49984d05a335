/*
 * Turns rank keys into text that sorts in rank order, gets ids back from it, and fills a RankIndex
 * from a sorted list. A large list is split into consecutive parts, each part becomes a tree on
 * its own thread, and the trees are then joined in order. The list must already be sorted and
 * distinct, since nothing here checks it.
 */
#include "rank_index.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>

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

void RankIndex::Assign(const std::vector<RankKey>& sorted) {
    // Below 20000 keys a single builder does it all; the clamp also covers hardware_concurrency()
    // returning 0.
    const size_t parts =
        sorted.size() < 20000 ? 1 : std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    std::vector<std::unique_ptr<Tree>> trees;
    std::vector<std::thread> builders;
    for (size_t p = 0; p < parts; ++p) {
        trees.push_back(std::make_unique<Tree>());
        builders.emplace_back([&sorted, &tree = *trees.back(), p, parts] {
            // Neighbouring parts share a bound, so no key is lost or doubled: 20001 keys in 8
            // parts start at 0, 2500, 5000 and so on.
            for (size_t i = p * sorted.size() / parts; i < (p + 1) * sorted.size() / parts; ++i)
                tree.insert(sorted[i]);
        });
    }
    for (auto& b : builders) b.join();
    tree_.clear();
    for (auto& tree : trees) tree_.join(*tree);  // every key of the next part ranks lower
}

std::vector<std::string> RankIndex::IdsAt(int64_t first, int64_t last) const {
    std::vector<std::string> ids;
    ForEachAt(first, last, [&](const RankKey& key) { ids.push_back(key.id); });
    return ids;
}

}  // namespace server
