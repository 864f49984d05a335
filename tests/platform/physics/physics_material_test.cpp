/*
 * Checks how the surface values of two materials are merged for a contact and how a single
 * material is cleaned up before use. CombineValues runs over a table of value and mode pairs, and
 * CombinedBounciness and CombinedFriction are then checked to pick their modes independently.
 * SanitizedMaterial has to clamp finite values quietly but replace non-finite numbers and unknown
 * modes with a warning. The log is shared between tests, so the one that counts warnings empties
 * it first.
 */
#include "platform/physics/physics_material.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/log/log.h"

namespace platform {
namespace {

using M = CombineMode;

struct CombineCase {
    // Becomes the suffix of the generated test's name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    float a;
    CombineMode ma;
    float b;
    CombineMode mb;
    float expected;
};

class CombineValuesTest : public ::testing::TestWithParam<CombineCase> {};

TEST_P(CombineValuesTest, UsesTheHigherPriorityModeOfThePair) {
    const CombineCase& c = GetParam();
    EXPECT_FLOAT_EQ(CombineValues(c.a, c.ma, c.b, c.mb), c.expected);
    // Which material is "first" in a contact is arbitrary, so the result must not depend on it.
    EXPECT_FLOAT_EQ(CombineValues(c.b, c.mb, c.a, c.ma), c.expected);
}

// In each mixed row the losing mode would give a different number, so a wrong priority shows. For
// example 0.5 and 0.8 give 0.4 by Multiply but 0.5 by Minimum.
INSTANTIATE_TEST_SUITE_P(
    Modes, CombineValuesTest,
    ::testing::Values(
        // Both materials agree on the mode.
        CombineCase{"Average", 0.2f, M::Average, 0.8f, M::Average, 0.5f},
        CombineCase{"Minimum", 0.2f, M::Minimum, 0.8f, M::Minimum, 0.2f},
        CombineCase{"Multiply", 0.5f, M::Multiply, 0.8f, M::Multiply, 0.4f},
        CombineCase{"Maximum", 0.2f, M::Maximum, 0.8f, M::Maximum, 0.8f},
        // Mixed modes: Maximum > Multiply > Minimum > Average.
        CombineCase{"MinimumBeatsAverage", 0.2f, M::Average, 0.8f, M::Minimum, 0.2f},
        CombineCase{"MultiplyBeatsMinimum", 0.5f, M::Minimum, 0.8f, M::Multiply, 0.4f},
        CombineCase{"MultiplyBeatsAverage", 0.5f, M::Multiply, 0.8f, M::Average, 0.4f},
        CombineCase{"MaximumBeatsMultiply", 0.2f, M::Multiply, 0.8f, M::Maximum, 0.8f},
        CombineCase{"MaximumBeatsAverage", 0.0f, M::Average, 1.0f, M::Maximum, 1.0f},
        CombineCase{"MaximumBeatsMinimum", 0.3f, M::Maximum, 0.9f, M::Minimum, 0.9f},
        // Damaged data: an unknown mode must not outrank the other material's choice.
        CombineCase{"UnknownModeCountsAsAverage", 0.2f, static_cast<M>(99), 0.8f, M::Average, 0.5f},
        CombineCase{"UnknownModeLosesToMinimum", 0.2f, M::Minimum, 0.8f, static_cast<M>(-4), 0.2f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CombinedMaterialTest, BouncinessAndFrictionEachUseTheirOwnModes) {
    // Swapping the two modes would show in both results: Minimum would make the bounciness 0.2,
    // and Maximum would make the friction 0.9.
    PhysicsMaterial a{0.2f, 0.9f, M::Maximum, M::Minimum};
    PhysicsMaterial b{0.6f, 0.3f, M::Average, M::Average};
    EXPECT_FLOAT_EQ(CombinedBounciness(a, b), 0.6f);  // Maximum
    EXPECT_FLOAT_EQ(CombinedFriction(a, b), 0.3f);    // Minimum
}

TEST(SanitizedMaterialTest, ClampsRangesAndReplacesDamagedValues) {
    Log::SetEcho(false);
    // Throws away lines logged by earlier tests, which would otherwise be counted below.
    Log::TakeRecent();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    const PhysicsMaterial clamped = SanitizedMaterial({1.7f, -2.0f, M::Maximum, M::Multiply});
    EXPECT_FLOAT_EQ(clamped.bounciness, 1.0f);
    EXPECT_FLOAT_EQ(clamped.friction, 0.0f);
    EXPECT_EQ(clamped.bounceCombine, M::Maximum);
    EXPECT_EQ(clamped.frictionCombine, M::Multiply);
    // Taking the lines also empties the log, so the count at the end covers the second call alone.
    EXPECT_TRUE(Log::TakeRecent().empty()) << "out-of-range values are not damage";

    // Three of the four fields are damaged: a NaN, an infinity and a mode outside the enum. The
    // valid friction mode must come through unchanged.
    const PhysicsMaterial damaged = SanitizedMaterial(
        {nan, std::numeric_limits<float>::infinity(), static_cast<M>(7), M::Minimum});
    const PhysicsMaterial defaults;
    // Compared with a default-constructed material instead of literals, so the test survives a
    // change of the defaults.
    EXPECT_FLOAT_EQ(damaged.bounciness, defaults.bounciness);
    EXPECT_FLOAT_EQ(damaged.friction, defaults.friction);
    EXPECT_EQ(damaged.bounceCombine, M::Average);
    EXPECT_EQ(damaged.frictionCombine, M::Minimum);
    EXPECT_EQ(Log::TakeRecent().size(), 3u) << "one warning per damaged field";
}

}  // namespace
}  // namespace platform
