/*
 * Pushes numbered lines into small rings and compares what comes out, so each expected list shows
 * both which items were kept and their order. The cases cover a ring that is not yet full, exactly
 * full, wrapped, emptied and used again, and made with capacity zero.
 */
#include "platform/log/recent_ring.h"

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Both ends are included, and from 1 to 0 pushes nothing, which gives the empty case. Taking the
// items also empties the ring, so a second call on it starts afresh.
std::vector<std::string> Written(RecentRing<std::string>& ring, int from, int to) {
    for (int i = from; i <= to; ++i) ring.Push("line " + std::to_string(i));
    return ring.Take();
}

TEST(RecentRing, KeepsTheNewestItemsOldestFirstWhateverHowOftenItWrapped) {
    struct Case {
        int written;
        std::vector<std::string> taken;
    };
    const Case cases[] = {
        {0, {}},
        {2, {"line 1", "line 2"}},
        {3, {"line 1", "line 2", "line 3"}},
        {4, {"line 2", "line 3", "line 4"}},
        {8, {"line 6", "line 7", "line 8"}},  // wrapped more than once, part way round
        {9, {"line 7", "line 8", "line 9"}},
    };
    for (const Case& c : cases) {
        RecentRing<std::string> ring(3);
        EXPECT_EQ(Written(ring, 1, c.written), c.taken) << c.written << " written";
    }
}

TEST(RecentRing, TakingEmptiesItAndItFillsAgainFromTheStart) {
    RecentRing<std::string> ring(3);
    Written(ring, 1, 5);
    EXPECT_THAT(ring.Take(), IsEmpty());
    EXPECT_EQ(ring.Size(), 0u);
    EXPECT_THAT(Written(ring, 6, 7), ElementsAre("line 6", "line 7"));
    EXPECT_THAT(Written(ring, 8, 12), ElementsAre("line 10", "line 11", "line 12"));
}

TEST(RecentRing, ACapacityOfZeroStillKeepsTheNewestItem) {
    RecentRing<std::string> ring(0);
    EXPECT_THAT(Written(ring, 1, 3), ElementsAre("line 3"));
}

}  // namespace
}  // namespace platform
