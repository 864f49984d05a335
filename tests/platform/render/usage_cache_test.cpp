/*
 * Exercises a keyed cache that notes the frame in which an entry was last used and gives up the
 * stale ones. Values leave through a release callback passed to the calls that can drop them; here
 * it records them, so the tests see which went and in what order.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/render/internal/usage_cache.h"

namespace platform {
namespace {

class UsageCacheTest : public ::testing::Test {
  protected:
    void Insert(const std::string& key, int value, uint64_t frame) {
        cache.Insert(key, value, frame, release);
    }

    UsageCache<std::string, int> cache;
    std::vector<int> released;
    std::function<void(int&)> release = [this](int& v) { released.push_back(v); };
};

TEST_F(UsageCacheTest, FindsWhatWasInserted) {
    EXPECT_EQ(cache.Find("a", 1), nullptr);
    Insert("a", 10, 1);
    ASSERT_NE(cache.Find("a", 2), nullptr);
    EXPECT_EQ(*cache.Find("a", 2), 10);
    EXPECT_EQ(cache.Find("b", 2), nullptr);
}

TEST_F(UsageCacheTest, ReplacingReleasesTheOldValue) {
    Insert("a", 10, 1);
    Insert("a", 11, 2);
    EXPECT_EQ(released, std::vector<int>{10});
    EXPECT_EQ(*cache.Find("a", 3), 11);
    EXPECT_EQ(cache.Size(), 1u);
}

TEST_F(UsageCacheTest, EvictsOnlyEntriesUnusedForLongerThanTheAge) {
    Insert("old", 1, 0);
    Insert("used", 2, 0);
    Insert("new", 3, 95);
    cache.Find("used", 90);  // using an entry keeps it
    // Last uses are frames 0, 90 and 95, so at frame 100 the ages are 100, 10 and 5; only an age
    // above 10 goes. The limit of 100 entries plays no part.
    cache.Evict(100, 10, 100, release);
    EXPECT_EQ(released, std::vector<int>{1});
    EXPECT_EQ(cache.Find("old", 100), nullptr);
    EXPECT_NE(cache.Find("used", 100), nullptr);
    EXPECT_NE(cache.Find("new", 100), nullptr);
    // Those two were just used at frame 100; exactly the age later they are still kept.
    cache.Evict(110, 10, 100, release);
    EXPECT_EQ(released.size(), 1u);
}

TEST_F(UsageCacheTest, OverTheLimitTheLeastRecentlyUsedGoFirst) {
    Insert("a", 1, 5);
    Insert("b", 2, 3);
    Insert("c", 3, 9);
    Insert("d", 4, 7);
    // No age comes near 1000, so only the limit of 2 acts: last uses are 5, 3, 9 and 7, and b goes
    // before a.
    cache.Evict(10, 1000, 2, release);
    EXPECT_EQ(released, (std::vector<int>{2, 1}));
    EXPECT_NE(cache.Find("c", 10), nullptr);
    EXPECT_NE(cache.Find("d", 10), nullptr);
}

TEST_F(UsageCacheTest, ClearReleasesEverything) {
    Insert("a", 1, 0);
    Insert("b", 2, 0);
    cache.Clear(release);
    EXPECT_EQ(released.size(), 2u);
    EXPECT_EQ(cache.Size(), 0u);
}

}  // namespace
}  // namespace platform
