#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

#include "user_record.h"

namespace server {

/// A record's place in the ranking: higher score first, then the earlier update, then the id.
struct RankKey {
    int64_t score = 0;
    uint64_t updated = 0;
    std::string id;

    static RankKey Of(const std::string& id, const RankFields& f) {
        return {f.score, f.updated, id};
    }
    /// True when a ranks strictly better than b.
    friend bool operator<(const RankKey& a, const RankKey& b) {
        if (a.score != b.score) return a.score > b.score;
        if (a.updated != b.updated) return a.updated < b.updated;
        return a.id < b.id;
    }
    /// The key as text whose byte order is the rank order (a Redis sorted-set member).
    std::string Encoded() const;
    /// The id back from Encoded() text; empty when the text is not an encoded key.
    static std::string IdOfEncoded(const std::string& encoded);
};

/// Every ranked record in an order-statistic tree: the rank of a key and the keys at given
/// ranks in O(log n). Not thread-safe; the store guards it.
class RankIndex {
  public:
    void Insert(const RankKey& key) { tree_.insert(key); }
    /// Replaces the contents with keys, already in rank order and distinct: parts of it are
    /// built at once on several threads and joined (each join costs O(log n)), which is how a
    /// store loads a million players quickly.
    void Assign(const std::vector<RankKey>& sorted);
    void Erase(const RankKey& key) { tree_.erase(key); }
    size_t Size() const { return tree_.size(); }
    /// 1 + the number of keys ranked strictly better.
    int64_t RankOf(const RankKey& key) const {
        return static_cast<int64_t>(tree_.order_of_key(key)) + 1;
    }
    /// The ids ranked first..last (1-based, inclusive), fewer where the ranking ends.
    std::vector<std::string> IdsAt(int64_t first, int64_t last) const;
    /// Calls visit(key) for the keys ranked first..last, in rank order.
    template <class Visit>
    void ForEachAt(int64_t first, int64_t last, Visit&& visit) const {
        if (first < 1) first = 1;
        if (last < first || static_cast<size_t>(first) > tree_.size()) return;
        auto it = tree_.find_by_order(static_cast<size_t>(first - 1));
        for (int64_t r = first; r <= last && it != tree_.end(); ++r, ++it) visit(*it);
    }

  private:
    using Tree =
        __gnu_pbds::tree<RankKey, __gnu_pbds::null_type, std::less<RankKey>,
                         __gnu_pbds::rb_tree_tag, __gnu_pbds::tree_order_statistics_node_update>;
    Tree tree_;
};

}  // namespace server
