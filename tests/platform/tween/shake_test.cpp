/*
 * Checks the shake and punch effects of TweenManager, which hand a three-axis offset from rest to
 * a setter. A test adds an effect with RecordOffset as its setter, steps the manager with Run or
 * Update, and then inspects the recorded offsets. The recurring rule is that an effect ends at
 * exactly zero, since any remainder would leave the shaken object displaced.
 */
#include "platform/tween/tween_manager.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "platform/tween/tween_fixture.h"

namespace platform {
namespace {

using Offset = TweenManager::Offset;

class ShakeAndPunch : public TweenFixture {
  protected:
    std::function<void(const Offset&)> RecordOffset() {
        return [this](const Offset& o) { offsets.push_back(o); };
    }

    // Passes the same step as scaled and as real time. The float steps may not add up to exactly
    // the duration: 200 steps of 0.005 fall slightly short of 1, so the tests rely on the manager
    // ending an effect that is a hair early.
    void Run(float duration, int steps) {
        for (int i = 0; i < steps; ++i) tweens.Update(duration / steps, duration / steps);
    }

    std::vector<Offset> offsets;
};

TEST_F(ShakeAndPunch, ShakeStaysWithinItsStrengthAndEndsAtExactlyZero) {
    const Offset strength{0.5f, 0.2f, 0.0f};
    tweens.AddShake(nullptr, strength, 1.0f, 10, RecordOffset());
    Run(1.0f, 200);
    ASSERT_FALSE(offsets.empty());
    EXPECT_EQ(offsets.back(), (Offset{0.0f, 0.0f, 0.0f}));
    float largestX = 0.0f;
    for (const Offset& o : offsets) {
        // The z strength is 0, so this also demands that z does not move at all.
        for (int axis = 0; axis < 3; ++axis) EXPECT_LE(std::fabs(o[axis]), strength[axis]);
        largestX = std::max(largestX, std::fabs(o[0]));
    }
    EXPECT_GT(largestX, 0.2f) << "the shake must actually move";
    EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(ShakeAndPunch, ShakeGoesBackAndForthAndDiesDown) {
    tweens.AddShake(nullptr, 1.0f, 1.0f, 10, RecordOffset());
    Run(1.0f, 400);
    int signChanges = 0;
    for (size_t i = 1; i < offsets.size(); ++i) {
        // Zero counts as not positive, so the final rest adds a change only when the offset before
        // it was positive.
        if ((offsets[i][1] > 0.0f) != (offsets[i - 1][1] > 0.0f)) ++signChanges;
    }
    EXPECT_GE(signChanges, 8);
    float early = 0.0f;
    float late = 0.0f;
    for (size_t i = 0; i < offsets.size(); ++i) {
        // The reference picks which maximum this sample updates: the first half of the run or the
        // second.
        float& bucket = i < offsets.size() / 2 ? early : late;
        bucket = std::max(bucket, std::fabs(offsets[i][1]));
    }
    EXPECT_LT(late, early);
}

TEST_F(ShakeAndPunch, ShakesFromTheSameSeedRepeat) {
    TweenManager other(1234);
    TweenManager same(1234);
    std::vector<Offset> a;
    std::vector<Offset> b;
    other.AddShake(nullptr, 1.0f, 1.0f, 8, [&](const Offset& o) { a.push_back(o); });
    same.AddShake(nullptr, 1.0f, 1.0f, 8, [&](const Offset& o) { b.push_back(o); });
    for (int i = 0; i < 30; ++i) {
        other.Update(0.05f, 0.05f);
        same.Update(0.05f, 0.05f);
    }
    // Comparing the vectors also compares how many offsets were applied. The 30 steps cover 1.5 s,
    // so the end of the shake is included.
    EXPECT_EQ(a, b);
}

TEST_F(ShakeAndPunch, KilledShakeWithCompleteReturnsToRest) {
    int camera = 0;
    tweens.AddShake(&camera, 1.0f, 1.0f, 10, RecordOffset());
    tweens.Update(0.3f, 0.3f);
    // Without a displaced offset before the kill, the zero check after it would prove nothing.
    ASSERT_NE(offsets.back(), (Offset{}));
    EXPECT_EQ(tweens.Kill(&camera, true), 1);
    EXPECT_EQ(offsets.back(), (Offset{}));
}

TEST_F(ShakeAndPunch, PunchPushesAlongItsDirectionFirstAndEndsAtExactlyZero) {
    tweens.AddPunch(nullptr, {0.0f, 2.0f, 0.0f}, 1.0f, 4, 1.0f, RecordOffset());
    Run(1.0f, 100);
    ASSERT_GT(offsets.size(), 10u);
    // Index 5 is the sixth step, 0.06 s into the punch, so it still shows the first push.
    EXPECT_GT(offsets[5][1], 0.5f);
    EXPECT_EQ(offsets[5][0], 0.0f);
    float behind = 0.0f;
    for (const Offset& o : offsets) behind = std::min(behind, o[1]);
    EXPECT_LT(behind, -0.1f) << "a fully elastic punch swings back past the rest position";
    EXPECT_EQ(offsets.back(), (Offset{}));
}

TEST_F(ShakeAndPunch, InelasticPunchNeverGoesBehindItsStart) {
    tweens.AddPunch(nullptr, {1.0f, 0.0f, 0.0f}, 1.0f, 4, 0.0f, RecordOffset());
    Run(1.0f, 100);
    for (const Offset& o : offsets) EXPECT_GE(o[0], 0.0f);
    EXPECT_EQ(offsets.back(), (Offset{}));
}

TEST_F(ShakeAndPunch, BadParametersAreLoggedAndReplaced) {
    tweens.AddShake(nullptr, 1.0f, 1.0f, -3, RecordOffset());
    tweens.AddPunch(nullptr, {1.0f, 0.0f, 0.0f}, 1.0f, 2, 7.0f, RecordOffset());
    // Logged empties the record, so the second call below sees only what the shake without a
    // setter logged. That shake is not added, while the two with bad numbers are.
    EXPECT_TRUE(Logged());
    EXPECT_EQ(tweens.Count(), 2u);
    tweens.AddShake(nullptr, 1.0f, 1.0f, 10, nullptr);
    EXPECT_TRUE(Logged());
    EXPECT_EQ(tweens.Count(), 2u);
}

TEST_F(ShakeAndPunch, ZeroDurationShakeRestsAtOnce) {
    tweens.AddShake(nullptr, 1.0f, 0.0f, 10, RecordOffset());
    // No Update has run, so the single offset was applied inside AddShake.
    ASSERT_EQ(offsets.size(), 1u);
    EXPECT_EQ(offsets[0], (Offset{}));
}

}  // namespace
}  // namespace platform
