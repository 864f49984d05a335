// The order-statistic rank tree against a plain sort, and the encoded keys Redis orders by.
#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "rank_index.h"

namespace server {
namespace {

// Inserts and erasures run side by side on the index and on a plain vector, which is sorted only
// at the end and then serves as the expected order.
TEST(RankIndex, AgreesWithASortedListThroughInsertsAndErasures) {
    // The fixed seed gives the same keys and victims on each run, so a failure can be repeated.
    std::mt19937 random(7);
    RankIndex index;
    std::vector<RankKey> all;
    for (int i = 0; i < 3000; ++i) {
        // Few distinct scores and times, so that ties are common.
        RankKey k{static_cast<int64_t>(random() % 20), random() % 5, "id" + std::to_string(i)};
        index.Insert(k);
        all.push_back(k);
        // One erasure follows every third insert, so 3000 inserts leave 2000 keys. The first
        // erasure, at i = 0, empties both sides again.
        if (i % 3 == 0) {
            const size_t victim = random() % all.size();
            index.Erase(all[victim]);
            all.erase(all.begin() + static_cast<long>(victim));
        }
    }
    std::sort(all.begin(), all.end());
    ASSERT_EQ(index.Size(), all.size());
    for (size_t i = 0; i < all.size(); i += 37)
        EXPECT_EQ(index.RankOf(all[i]), static_cast<int64_t>(i) + 1);
    // Both ends of the range are inclusive and ranks start at 1: ranks 41 to 51 are 11 ids, at
    // offsets 40 to 50 of the vector.
    const auto ids = index.IdsAt(41, 51);
    ASSERT_EQ(ids.size(), 11u);
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], all[40 + i].id);
    // A range is cut at the last rank. With 2000 keys, starting at 2000 gives one id and starting
    // at 2001 gives none.
    EXPECT_EQ(index.IdsAt(static_cast<int64_t>(all.size()), 1'000'000).size(), 1u);
    EXPECT_TRUE(index.IdsAt(static_cast<int64_t>(all.size()) + 1, 1'000'000).empty());
}

TEST(RankIndex, ABuildFromSortedKeysInJoinedPartsRanksAsInsertsDo) {
    // Enough keys that the build is split into parts on several threads and joined.
    std::mt19937 random(11);
    std::vector<RankKey> all;
    for (int i = 0; i < 50000; ++i)
        all.push_back(
            {static_cast<int64_t>(random() % 500), random() % 3, "k" + std::to_string(i)});
    std::sort(all.begin(), all.end());
    RankIndex index;
    index.Assign(all);
    ASSERT_EQ(index.Size(), all.size());
    for (size_t i = 0; i < all.size(); i += 997)
        EXPECT_EQ(index.RankOf(all[i]), static_cast<int64_t>(i) + 1);
    const auto ids = index.IdsAt(24995, 25005);
    ASSERT_EQ(ids.size(), 11u);
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], all[24994 + i].id);
    // The joined tree keeps working as one: a new best key, and one taken out.
    index.Insert({1000, 0, "best"});
    index.Erase(all[0]);
    EXPECT_EQ(index.RankOf({1000, 0, "best"}), 1);
    EXPECT_EQ(index.RankOf(all[1]), 2);
    EXPECT_EQ(index.RankOf(all.back()), static_cast<int64_t>(all.size()));
}

TEST(RankKey, EncodedTextSortsInRankOrder) {
    // Listed best first: a higher score wins, then the earlier time, then the smaller id, with "a"
    // before "ab". The extreme values check that the text keeps this order over the full width of
    // both numbers.
    const RankKey keys[] = {{INT64_MAX, 0, "a"}, {500, 1, "b"},       {500, 2, "a"},
                            {500, 2, "ab"},      {499, 0, "a"},       {1, UINT64_MAX, "z"},
                            {0, 0, "a"},         {0, UINT64_MAX, "a"}};
    for (size_t i = 0; i + 1 < std::size(keys); ++i) {
        EXPECT_TRUE(keys[i] < keys[i + 1]) << i;
        EXPECT_LT(keys[i].Encoded(), keys[i + 1].Encoded()) << i;
    }
    EXPECT_EQ(RankKey::IdOfEncoded(keys[3].Encoded()), "ab");
}

}  // namespace
}  // namespace server
