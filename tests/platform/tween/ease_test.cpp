/*
 * Checks the curves behind Evaluate, which maps an Ease and a progress to an eased value. The
 * kEases table drives the checks that hold for each listed ease, and it also supplies the test
 * names. Value tests then pin down single points, and shape tests walk a curve over the evenly
 * spaced progress values from Samples. The tests for bad input empty the log first, because they
 * judge by whether Evaluate logged something.
 */
#include "platform/tween/ease.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/log/log.h"

namespace platform {
namespace {

struct NamedEase {
    Ease ease;
    const char* name;
};

// EveryEase takes its parameters from this table, so an ease without a row here skips the end
// point, clamping and NaN checks. The names become part of test names, so they must be plain
// identifiers and unique.
constexpr NamedEase kEases[] = {
    {Ease::Default, "Default"},       {Ease::Linear, "Linear"},
    {Ease::InQuad, "InQuad"},         {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},   {Ease::InCubic, "InCubic"},
    {Ease::OutCubic, "OutCubic"},     {Ease::InOutCubic, "InOutCubic"},
    {Ease::InQuart, "InQuart"},       {Ease::OutQuart, "OutQuart"},
    {Ease::InOutQuart, "InOutQuart"}, {Ease::OutBack, "OutBack"},
    {Ease::InBack, "InBack"},         {Ease::OutBounce, "OutBounce"},
    {Ease::InBounce, "InBounce"},     {Ease::OutElastic, "OutElastic"},
    {Ease::InOutSine, "InOutSine"},   {Ease::OutSine, "OutSine"},
};

std::vector<Ease> AllEases() {
    std::vector<Ease> all;
    for (const NamedEase& e : kEases) all.push_back(e.ease);
    return all;
}

std::string NameOf(Ease ease) {
    for (const NamedEase& e : kEases) {
        if (e.ease == ease) return e.name;
    }
    return "Unknown";
}

std::string EaseName(const testing::TestParamInfo<Ease>& info) {
    return NameOf(info.param);
}

// Gives the count - 1 points strictly between 0 and 1: Samples(20) runs from 0.05 to 0.95. The
// cast comes before the division, since dividing two ints would give 0 for each point.
std::vector<float> Samples(int count) {
    std::vector<float> t;
    for (int i = 1; i < count; ++i) t.push_back(static_cast<float>(i) / count);
    return t;
}

class EveryEase : public testing::TestWithParam<Ease> {};

TEST_P(EveryEase, EndPointsAreExact) {
    // Compared exactly, not with a tolerance, so a curve whose formula rounds to just under 1 at
    // the end fails here.
    EXPECT_EQ(Evaluate(GetParam(), 0.0f), 0.0f);
    EXPECT_EQ(Evaluate(GetParam(), 1.0f), 1.0f);
}

TEST_P(EveryEase, ProgressOutsideTheRangeIsClamped) {
    EXPECT_EQ(Evaluate(GetParam(), -0.5f), 0.0f);
    EXPECT_EQ(Evaluate(GetParam(), 3.0f), 1.0f);
}

TEST_P(EveryEase, NaNProgressIsLoggedAndStartsAtZero) {
    Log::SetEcho(false);
    Log::TakeRecent();
    // NaN fails every ordered comparison, so a range check such as t < 0 or t > 1 does not catch
    // it.
    EXPECT_EQ(Evaluate(GetParam(), std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_FALSE(Log::TakeRecent().empty());
}

INSTANTIATE_TEST_SUITE_P(Ease, EveryEase, testing::ValuesIn(AllEases()), EaseName);

// Known interior values tell the curves apart, so a swapped in/out or a wrong family shows.
struct KnownValue {
    Ease ease;
    float t;
    float expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// KnownValue.
void PrintTo(const KnownValue& c, std::ostream* os) {
    *os << NameOf(c.ease) << " at " << c.t;
}

class EaseValue : public testing::TestWithParam<KnownValue> {};

TEST_P(EaseValue, MatchesTheCurve) {
    const KnownValue& c = GetParam();
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f) << "t = " << c.t;
}

// OutSine at 0.5 is sin(pi/4), which is this value, about 0.70711.
const float kSqrtHalf = std::sqrt(0.5f);

// The points come from the closed formulas. InOutQuart at 0.25 is 8 * 0.25^4 = 0.03125, and
// InBounce mirrors OutBounce: 1 - 0.765625 = 0.234375.
INSTANTIATE_TEST_SUITE_P(
    Ease, EaseValue,
    testing::Values(
        KnownValue{Ease::Linear, 0.3f, 0.3f}, KnownValue{Ease::InQuad, 0.5f, 0.25f},
        KnownValue{Ease::OutQuad, 0.5f, 0.75f}, KnownValue{Ease::InOutQuad, 0.25f, 0.125f},
        KnownValue{Ease::InOutQuad, 0.75f, 0.875f}, KnownValue{Ease::InCubic, 0.5f, 0.125f},
        KnownValue{Ease::OutCubic, 0.5f, 0.875f}, KnownValue{Ease::InOutCubic, 0.25f, 0.0625f},
        KnownValue{Ease::InQuart, 0.5f, 0.0625f}, KnownValue{Ease::OutQuart, 0.5f, 0.9375f},
        KnownValue{Ease::InOutQuart, 0.25f, 0.03125f}, KnownValue{Ease::OutSine, 0.5f, kSqrtHalf},
        KnownValue{Ease::InOutSine, 0.5f, 0.5f},
        KnownValue{Ease::InOutSine, 0.25f, (1.0f - kSqrtHalf) / 2.0f},
        KnownValue{Ease::OutBounce, 0.5f, 0.765625f}, KnownValue{Ease::InBounce, 0.5f, 0.234375f}));

TEST(EaseDefault, IsOutQuad) {
    for (float t : Samples(20)) EXPECT_EQ(Evaluate(Ease::Default, t), Evaluate(Ease::OutQuad, t));
}

TEST(EaseShape, OutBackOvershootsInTheMiddleAndInBackDipsBelowZero) {
    // The extremes start on the far side, so the curve itself has to push them past the limits
    // below.
    float highest = 0.0f;
    float lowest = 1.0f;
    for (float t : Samples(100)) {
        highest = std::max(highest, Evaluate(Ease::OutBack, t));
        lowest = std::min(lowest, Evaluate(Ease::InBack, t));
    }
    EXPECT_GT(highest, 1.05f);
    EXPECT_LT(lowest, -0.05f);
}

TEST(EaseShape, BouncesStayWithinZeroAndOne) {
    for (Ease ease : {Ease::OutBounce, Ease::InBounce}) {
        for (float t : Samples(1000)) {
            const float v = Evaluate(ease, t);
            EXPECT_GE(v, 0.0f) << "t = " << t;
            EXPECT_LE(v, 1.0f) << "t = " << t;
        }
    }
}

TEST(EaseShape, OutElasticSwingsPastOneBeforeSettling) {
    float highest = 0.0f;
    for (float t : Samples(200)) highest = std::max(highest, Evaluate(Ease::OutElastic, t));
    EXPECT_GT(highest, 1.0f);
}

class MonotonicEase : public testing::TestWithParam<Ease> {};

TEST_P(MonotonicEase, NeverGoesBack) {
    // Starting at 0 also rejects a negative first sample. As the values may not fall, checking the
    // last one against 1 bounds the earlier ones too.
    float previous = 0.0f;
    for (float t : Samples(500)) {
        const float v = Evaluate(GetParam(), t);
        EXPECT_GE(v, previous) << "t = " << t;
        previous = v;
    }
    EXPECT_LE(previous, 1.0f);
}

// Back, Bounce and Elastic eases are left out because they reverse direction by design.
INSTANTIATE_TEST_SUITE_P(Ease, MonotonicEase,
                         testing::Values(Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad,
                                         Ease::InCubic, Ease::OutCubic, Ease::InOutCubic,
                                         Ease::InQuart, Ease::OutQuart, Ease::InOutQuart,
                                         Ease::InOutSine, Ease::OutSine),
                         EaseName);

TEST(EaseInput, UnknownEaseIsLoggedAndFollowsTheDefault) {
    Log::SetEcho(false);
    Log::TakeRecent();
    const Ease bogus = static_cast<Ease>(999);
    EXPECT_EQ(Evaluate(bogus, 0.3f), Evaluate(Ease::Default, 0.3f));
    EXPECT_FALSE(Log::TakeRecent().empty());
}

}  // namespace
}  // namespace platform
