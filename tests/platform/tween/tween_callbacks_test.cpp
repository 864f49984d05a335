/*
 * Exercises callbacks that change the manager while it is calling them: setters, start readers and
 * completion handlers that add, kill, clear or update. The callbacks capture the test's locals by
 * reference, and the counters and recorded values show which calls got through. Together the tests
 * fix the rules for re-entry: a killed tween gets no further step, a tween added during an update
 * waits for the next one, and a nested update is refused.
 */
#include "platform/tween/tween_manager.h"

#include <gtest/gtest.h>

#include "platform/tween/tween_fixture.h"

namespace platform {
namespace {

// Tween callbacks that change the manager they are called from.
using TweenCallbacks = TweenFixture;

TEST_F(TweenCallbacks, ApplyThatKillsItsOwnTweenStopsIt) {
    // Declared before Add so that the setter can capture it. It is assigned when Add returns,
    // which is soon enough because a tween with a duration is first applied in Update.
    TweenId id = 0;
    int applies = 0;
    id = tweens.Add(nullptr, 1, From({0}), {1}, 1.0f, [&](const Values&) {
        ++applies;
        tweens.Kill(id);
    });
    tweens.OnComplete(id, [this] { ++completions; });
    tweens.Update(0.1f, 0.1f);
    tweens.Update(0.1f, 0.1f);
    EXPECT_EQ(applies, 1);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(TweenCallbacks, ApplyThatCompletesItsOwnTweenEndsItOnce) {
    TweenId id = 0;
    id = tweens.Add(nullptr, 1, From({0}), {1}, 1.0f, [&](const Values& v) {
        applied.push_back(v);
        // Completing applies the end values through this same setter, so this line runs again
        // inside itself. The inner Kill must find the tween already ending, or the recursion would
        // not stop.
        tweens.Kill(id, true);
    });
    tweens.OnComplete(id, [this] { ++completions; });
    tweens.Update(0.1f, 0.1f);
    tweens.Update(0.1f, 0.1f);
    ASSERT_EQ(applied.size(), 2u) << "the step's values, then the end values";
    EXPECT_EQ(applied[1][0], 1.0f);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenCallbacks, KillingTheTargetFromACallbackStopsTweensNotYetStepped) {
    int a = 0;
    int b = 0;
    int laterApplies = 0;
    int otherApplies = 0;
    // Tweens are stepped in the order they were added, so this kill comes before the second tween
    // of a gets its first turn.
    tweens.Add(&a, 1, From({0}), {1}, 1.0f, [&](const Values&) { tweens.Kill(&a); });
    tweens.Add(&a, 1, From({0}), {1}, 1.0f, [&](const Values&) { ++laterApplies; });
    tweens.Add(&b, 1, From({0}), {1}, 1.0f, [&](const Values&) { ++otherApplies; });
    tweens.Update(0.1f, 0.1f);
    tweens.Update(0.1f, 0.1f);
    EXPECT_EQ(laterApplies, 0);
    EXPECT_EQ(otherApplies, 2);
    EXPECT_EQ(tweens.ActiveCount(&a), 0);
    EXPECT_EQ(tweens.Count(), 1u);
}

TEST_F(TweenCallbacks, OnCompleteCanChainTheNextMove) {
    int cube = 0;
    float position = 0.0f;
    auto setter = [&](const Values& v) { position = v[0]; };
    // Reads position when the tween starts, so the chained move begins at 1 and is at 1 + (3 - 1)
    // * 0.5 = 2 halfway.
    auto from = [&] { return Values{position}; };
    tweens.Add(&cube, 1, from, {1.0f}, 0.5f, setter).OnComplete([&] {
        tweens.Add(&cube, 1, from, {3.0f}, 0.5f, setter).SetEase(Ease::Linear);
    });

    tweens.Update(0.5f, 0.5f);
    EXPECT_EQ(position, 1.0f);
    EXPECT_EQ(tweens.ActiveCount(&cube), 1) << "the chained move waits for the next update";

    tweens.Update(0.25f, 0.25f);
    EXPECT_NEAR(position, 2.0f, 1e-6f) << "the chained move starts where the first ended";
    tweens.Update(0.25f, 0.25f);
    EXPECT_EQ(position, 3.0f);
    EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(TweenCallbacks, AddingManyTweensFromApplyKeepsTheRunningOneIntact) {
    int applies = 0;
    const TweenId id = tweens.Add(nullptr, 1, From({0}), {1}, 1.0f, [&](const Values& v) {
        ++applies;
        applied.push_back(v);
        // Adding this many makes the manager's storage grow while this setter is still running,
        // and its captures must survive that.
        for (int i = 0; i < 500; ++i) {
            tweens.Add(&applies, 1, From({0}), {1}, 1.0f, [](const Values&) {});
        }
    });
    tweens.SetEase(id, Ease::Linear);
    for (int i = 0; i < 4; ++i) tweens.Update(0.25f, 0.25f);
    EXPECT_EQ(applies, 4);
    EXPECT_EQ(applied.back()[0], 1.0f);
    // The address of applies serves as the target. Four applies add 500 each, and the oldest of
    // these have run for just 0.75 s of their 1 s, so none has finished.
    EXPECT_EQ(tweens.ActiveCount(&applies), 2000);
    EXPECT_EQ(tweens.Kill(&applies), 2000);
    EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(TweenCallbacks, ZeroDurationTweenAddedFromAZeroDurationSetterIsAppliedToo) {
    float inner = 0.0f;
    tweens.Add(nullptr, 1, nullptr, {1.0f}, 0.0f, [&](const Values&) {
        tweens.Add(nullptr, 1, nullptr, {2.0f}, 0.0f, [&](const Values& v) { inner = v[0]; });
    });
    // Both values were applied inside the nested Add calls, before any update. The tweens stay
    // counted until the next Update, even one of zero time, completes and removes them.
    EXPECT_EQ(inner, 2.0f);
    EXPECT_EQ(tweens.Count(), 2u);
    tweens.Update(0.0f, 0.0f);
    EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(TweenCallbacks, CompletingATargetKeepsTheTweensItsCallbacksAdd) {
    int cube = 0;
    Move(&cube, 0.0f, 1.0f, 1.0f).OnComplete([&] { Move(&cube, 1.0f, 2.0f, 1.0f); });
    // The count covers the tweens that existed when Kill was called. Matching the target again
    // after the callbacks would also end the move just added.
    EXPECT_EQ(tweens.Kill(&cube, true), 1);
    EXPECT_EQ(tweens.ActiveCount(&cube), 1);
}

TEST_F(TweenCallbacks, ClearFromACallbackStopsEverythingAndTheManagerStaysUsable) {
    Move(nullptr, 0.0f, 1.0f, 1.0f);
    tweens.Add(nullptr, 1, From({0}), {1}, 1.0f, [&](const Values&) { tweens.Clear(); });
    Move(nullptr, 0.0f, 1.0f, 1.0f);
    tweens.Update(0.1f, 0.1f);
    EXPECT_EQ(applied.size(), 1u) << "only the tween stepped before the clear";
    EXPECT_EQ(tweens.Count(), 0u);

    Move(nullptr, 0.0f, 1.0f, 1.0f);
    tweens.Update(1.0f, 1.0f);
    EXPECT_EQ(applied.back()[0], 1.0f);
}

TEST_F(TweenCallbacks, UpdateFromACallbackIsRefused) {
    tweens.Add(nullptr, 1, From({0}), {1}, 1.0f, [&](const Values& v) {
        applied.push_back(v);
        // Ten seconds would finish the one-second tween and call this setter again if the nested
        // update were carried out.
        tweens.Update(10.0f, 10.0f);
    });
    tweens.Update(0.5f, 0.5f);
    EXPECT_TRUE(Logged());
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_TRUE(tweens.Count() == 1u) << "the nested update did not finish the tween";
}

TEST_F(TweenCallbacks, StartReaderThatKillsItsTweenStopsItBeforeAnyApply) {
    TweenId id = 0;
    id = tweens.Add(
        nullptr, 1,
        [&] {
            // The start is read on the first step, before the values are worked out, so the kill
            // must be noticed between the read and the apply.
            tweens.Kill(id);
            return Values{};
        },
        {1}, 1.0f, Record());
    tweens.Update(0.5f, 0.5f);
    EXPECT_TRUE(applied.empty());
    EXPECT_EQ(tweens.Count(), 0u);
}

}  // namespace
}  // namespace platform
