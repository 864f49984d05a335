/*
 * Draws from the static Random generator after seeding it and checks the results by range, spread
 * and repeatability. Int ranges must exclude their upper bound, while float ranges and Value() may
 * reach theirs. The fixture seeds and empties the log before each test, so every test starts from
 * the same state and can count its own log lines. The parameterised suites run one body over
 * several ranges, and the later tests cover empty, reversed and non-finite bounds.
 */
#include "platform/random/random.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/log/log.h"

namespace platform {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// Every test seeds first so a failure reproduces exactly.
class RandomTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::TakeRecent();
        // Generator and log are shared static state, so both are reset here; a test that needs
        // another sequence seeds again in its body.
        Random::Seed(20240611);
    }
};

struct IntRange {
    int min;
    int max;
};

class RandomIntRangeTest : public RandomTest, public ::testing::WithParamInterface<IntRange> {};

// The widest range listed has 16 values, so in 2000 even draws the chance of missing one is
// negligible and a short count points to an unreachable value.
TEST_P(RandomIntRangeTest, StaysInRangeAndHitsEveryValue) {
    const IntRange r = GetParam();
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = Random::Range(r.min, r.max);
        ASSERT_GE(v, r.min);
        ASSERT_LT(v, r.max);
        seen.insert(v);
    }
    // Both bounds are widened before subtracting, so no pair of ints can overflow; {-3, 3} gives
    // 6, the values -3 to 2.
    EXPECT_EQ(seen.size(), size_t(int64_t(r.max) - int64_t(r.min)));
}

INSTANTIATE_TEST_SUITE_P(SmallRanges, RandomIntRangeTest,
                         ::testing::Values(IntRange{0, 6}, IntRange{-3, 3}, IntRange{7, 8},
                                           IntRange{1, 17}, IntRange{INT_MIN, INT_MIN + 4},
                                           IntRange{INT_MAX - 4, INT_MAX}));

TEST_F(RandomTest, FullIntRangeReachesBothHalvesAndNeverTheUpperBound) {
    // The span of this range does not fit in an int: computing it in int arithmetic overflows
    // (reported by the sanitizer build). The draws must still reach both ends of the range.
    bool veryNegative = false;
    bool veryPositive = false;
    for (int i = 0; i < 1000; ++i) {
        const int v = Random::Range(INT_MIN, INT_MAX);
        ASSERT_NE(v, INT_MAX);
        // Each condition covers about a quarter of the int range, so 1000 even draws practically
        // cannot miss either.
        veryNegative |= v < INT_MIN / 2;
        veryPositive |= v > INT_MAX / 2;
    }
    EXPECT_TRUE(veryNegative);
    EXPECT_TRUE(veryPositive);
}

TEST_F(RandomTest, IntDrawsAreEvenlySpread) {
    // With 60000 draws over 6 values each count is 10000 +- ~100; 9500..10500 is a wide margin,
    // and the seed is fixed so the test is repeatable.
    std::vector<int> counts(6, 0);
    for (int i = 0; i < 60000; ++i) ++counts[size_t(Random::Range(0, 6))];
    for (int c : counts) {
        EXPECT_GT(c, 9500);
        EXPECT_LT(c, 10500);
    }
}

struct FloatRange {
    float min;
    float max;
};

class RandomFloatRangeTest : public RandomTest, public ::testing::WithParamInterface<FloatRange> {};

TEST_P(RandomFloatRangeTest, StaysInClosedRange) {
    const FloatRange r = GetParam();
    // The extremes start swapped, so the first draw replaces both.
    float lowest = r.max;
    float highest = r.min;
    for (int i = 0; i < 5000; ++i) {
        const float v = Random::Range(r.min, r.max);
        ASSERT_TRUE(std::isfinite(v));
        ASSERT_GE(v, r.min);
        ASSERT_LE(v, r.max);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    // The draws must cover the range, not sit at one end of it.
    const double width = double(r.max) - double(r.min);
    // The width is a double because FLT_MAX - -FLT_MAX is infinite as a float. For 1 and its next
    // float up there are just two possible results, and these checks require both to turn up.
    EXPECT_LT(double(lowest), double(r.min) + 0.1 * width);
    EXPECT_GT(double(highest), double(r.max) - 0.1 * width);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, RandomFloatRangeTest,
    ::testing::Values(FloatRange{0.0f, 1.0f}, FloatRange{-2.5f, 2.5f}, FloatRange{-10.0f, -9.0f},
                      FloatRange{1.0f, std::nextafter(1.0f, 2.0f)}, FloatRange{1e-30f, 2e-30f},
                      FloatRange{-FLT_MAX, FLT_MAX}, FloatRange{0.0f, FLT_MAX}));

TEST_F(RandomTest, ValueStaysInUnitRangeAndIsEvenlySpread) {
    std::vector<int> bins(10, 0);
    for (int i = 0; i < 100000; ++i) {
        const float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        // A draw of exactly 1.0 would index bin 10, so it is counted in the last bin.
        ++bins[std::min(size_t(v * 10.0f), size_t(9))];
    }
    // Each bin expects 10000 with a standard deviation near 95, so the margin of 700 is about
    // seven deviations.
    for (int b : bins) {
        EXPECT_GT(b, 9300);
        EXPECT_LT(b, 10700);
    }
}

TEST_F(RandomTest, SameSeedGivesSameSequence) {
    auto draw = [] {
        std::vector<float> out;
        for (int i = 0; i < 50; ++i) {
            // All three kinds of draw are mixed, so the test also covers how they advance the
            // sequence together; ints this small convert to float exactly.
            out.push_back(float(Random::Range(-1000, 1000)));
            out.push_back(Random::Range(-5.0f, 5.0f));
            out.push_back(Random::Value());
        }
        return out;
    };
    Random::Seed(42);
    const std::vector<float> first = draw();
    Random::Seed(42);
    EXPECT_EQ(draw(), first);
    Random::Seed(43);
    EXPECT_NE(draw(), first);
}

TEST_F(RandomTest, DegenerateIntRangesReturnTheLowerBound) {
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 3), 5);
    EXPECT_EQ(Random::Range(INT_MAX, INT_MIN), INT_MAX);
    // This range is not degenerate: it holds the single value -7, next to the empty and reversed
    // ones.
    EXPECT_EQ(Random::Range(-7, -6), -7);
}

TEST_F(RandomTest, DegenerateFloatRangesReturnTheLowerBound) {
    EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
    EXPECT_EQ(Random::Range(3.0f, 1.0f), 3.0f);
    // Equal or reversed finite bounds are accepted silently, unlike the non-finite ones below.
    EXPECT_TRUE(Log::TakeRecent().empty());
}

TEST_F(RandomTest, NonFiniteFloatBoundsAreLoggedAndGiveAFiniteResult) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    // A finite lower bound is returned as it is; when the lower bound itself is not finite the
    // result falls back to 0.
    EXPECT_EQ(Random::Range(1.0f, kInf), 1.0f);
    EXPECT_EQ(Random::Range(-2.0f, kNaN), -2.0f);
    EXPECT_EQ(Random::Range(kNaN, 1.0f), 0.0f);
    EXPECT_EQ(Random::Range(-kInf, kInf), 0.0f);
    const std::vector<std::string> lines = Log::TakeRecent();
    // One line for each of the four calls above.
    EXPECT_EQ(lines.size(), 4u);
    EXPECT_THAT(lines, Contains(HasSubstr("not finite")));
}

}  // namespace
}  // namespace platform
