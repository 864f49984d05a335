/*
 * Tests the life of a tween in TweenManager: timing, delay, loops, killing, completing and the
 * handling of bad input. A test adds a tween, usually through Move, sets its options before the
 * first Update, then advances time in chosen steps and compares the values its setter recorded.
 * Update takes scaled time first and real time second, and most tests pass the same number for
 * both. Many step sizes are exact in binary, such as 0.25, so that a tween ends on the step the
 * test expects.
 */
#include "platform/tween/tween_manager.h"

#include <limits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/tween/tween_fixture.h"

namespace platform {
namespace {

using TweenTiming = TweenFixture;

TEST_F(TweenTiming, ReachesTheExactTargetAfterItsDurationAndNotBefore) {
    // The fourth component is 0 in both because three are requested and the rest are delivered as
    // 0, which lets whole Values be compared with to below.
    const Values from{0.1f, -2.0f, 5.0f, 0.0f};
    const Values to{0.7f, 3.3f, -1.9f, 0.0f};
    const TweenId id = tweens.Add(nullptr, 3, From(from), to, 0.5f, Record());
    tweens.SetEase(id, Ease::OutCubic);

    tweens.Update(0.1f, 0.1f);
    tweens.Update(0.1f, 0.1f);
    ASSERT_EQ(applied.size(), 2u);
    // Two steps of 0.1 s in a tween of 0.5 s give a progress of 0.4.
    const float eased = Evaluate(Ease::OutCubic, 0.4f);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(applied[1][i], from[i] + (to[i] - from[i]) * eased, 1e-5f);

    tweens.Update(0.1f, 0.1f);
    tweens.Update(0.1f, 0.1f);
    EXPECT_TRUE(tweens.IsActive(id));
    EXPECT_NE(applied.back(), to);

    tweens.Update(0.1f, 0.1f);
    // Compared exactly: from + (to - from) can round to a neighbour of to, so the end has to be
    // delivered as given.
    EXPECT_EQ(applied.back(), to);
    EXPECT_FALSE(tweens.IsActive(id));
    EXPECT_EQ(tweens.Count(), 0u);

    const size_t applies = applied.size();
    tweens.Update(0.1f, 0.1f);
    EXPECT_EQ(applied.size(), applies) << "a finished tween must not apply again";
}

TEST_F(TweenTiming, FrameTimesThatAddUpToAHairUnderTheDurationEndOnTheLastFrame) {
    const Tween t = Move(nullptr, 0.0f, 1.0f, 1.0f);
    for (int i = 0; i < 199; ++i) tweens.Update(0.005f, 0.005f);
    // At 0.995 s the tween must still run, so the tolerance at the end has to be smaller than one
    // 0.005 s frame.
    EXPECT_TRUE(t.IsActive());
    tweens.Update(0.005f, 0.005f);  // 200 of these floats sum to slightly less than 1
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(applied.back()[0], 1.0f);
}

TEST_F(TweenTiming, OnlyTheRequestedComponentsAreSet) {
    // The 9s at the start and the 3 and 4 at the end lie beyond the two requested components and
    // must not reach the setter.
    tweens.Add(nullptr, 2, From({0, 0, 9, 9}), {1, 2, 3, 4}, 1.0f, Record());
    tweens.Update(2.0f, 2.0f);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0], (Values{1, 2, 0, 0}));
}

TEST_F(TweenTiming, DelayLeavesTheValueAloneAndReadsTheStartWhenItEnds) {
    float position = 0.0f;
    int reads = 0;
    auto from = [&] {
        ++reads;
        return Values{position};
    };
    tweens.Add(nullptr, 1, from, {10.0f}, 1.0f, Record()).SetDelay(0.5f).SetEase(Ease::Linear);

    tweens.Update(0.25f, 0.25f);
    EXPECT_TRUE(applied.empty());
    EXPECT_EQ(reads, 0) << "the start is read when the delay ends, not on Add";

    position = 4.0f;  // the object moved while the tween waited
    // This step uses up the delay exactly, so the tween starts with no time left over and applies
    // its start value, 4. The next step is a quarter of the way to 10, which is 5.5.
    tweens.Update(0.25f, 0.25f);
    tweens.Update(0.25f, 0.25f);
    EXPECT_EQ(reads, 1);
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[0][0], 4.0f);
    EXPECT_NEAR(applied[1][0], 4.0f + 6.0f * 0.25f, 1e-5f);

    tweens.Update(0.75f, 0.75f);
    EXPECT_EQ(applied.back()[0], 10.0f);
    EXPECT_EQ(reads, 1);
}

TEST_F(TweenTiming, TimeLeftOverFromTheDelayMovesTheTween) {
    Move(nullptr, 0.0f, 1.0f, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear);
    // The delay takes 0.5 of the 0.75 s, and the remaining 0.25 s counts as progress in the same
    // update.
    tweens.Update(0.75f, 0.75f);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_NEAR(applied[0][0], 0.25f, 1e-6f);
}

TEST_F(TweenTiming, ZeroDurationIsAppliedInAddAndCompletesOnTheNextUpdate) {
    int reads = 0;
    auto from = [&] {
        ++reads;
        return Values{};
    };
    // Completion waits for the next update, which gives the caller time to chain OnComplete after
    // Add has already applied the end value.
    const Tween t =
        tweens.Add(nullptr, 1, from, {3.5f}, 0.0f, Record()).OnComplete([&] { ++completions; });
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0][0], 3.5f);
    // With no duration there is nothing to blend, so the start is not read.
    EXPECT_EQ(reads, 0);
    EXPECT_TRUE(t.IsActive());

    tweens.Update(0.0f, 0.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t.IsActive());
    // The update that completes the tween does not apply the end value a second time.
    EXPECT_EQ(applied.size(), 1u);
}

TEST_F(TweenTiming, UnscaledTweensFollowRealTimeOnly) {
    std::vector<Values> scaled;
    tweens.Add(nullptr, 1, From({0}), {1}, 1.0f, [&](const Values& v) { scaled.push_back(v); })
        .SetEase(Ease::Linear);
    Move(nullptr, 0.0f, 1.0f, 1.0f).SetEase(Ease::Linear).SetUnscaledTime();

    tweens.Update(0.0f, 0.5f);  // the game is paused
    EXPECT_TRUE(scaled.empty());
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_NEAR(applied[0][0], 0.5f, 1e-6f);

    tweens.Update(0.5f, 0.0f);
    ASSERT_EQ(scaled.size(), 1u);
    EXPECT_NEAR(scaled[0][0], 0.5f, 1e-6f);
    EXPECT_EQ(applied.size(), 1u) << "unscaled tweens ignore scaled time";
}

TEST_F(TweenTiming, RelativeTweenMovesByItsEndValues) {
    Move(nullptr, 2.0f, 3.0f, 1.0f).SetRelative();
    tweens.Update(1.0f, 1.0f);
    // Relative means the end is an offset from the start: 2 + 3 = 5, not 3.
    EXPECT_EQ(applied.back()[0], 5.0f);
}

TEST_F(TweenTiming, OnCompleteRunsOnceAfterTheLastApply) {
    int target = 0;
    std::vector<std::string> events;
    const TweenId id = tweens.Add(&target, 1, From({0}), {1}, 0.5f,
                                  [&](const Values&) { events.push_back("apply"); });
    tweens.OnComplete(id, [&] {
        ++completions;
        events.push_back("complete");
    });
    tweens.Update(0.25f, 0.25f);
    tweens.Update(0.25f, 0.25f);
    tweens.Update(0.25f, 0.25f);
    // The tween is already finished, so completing it again, by id or by target, must neither
    // apply nor call the handler.
    tweens.Kill(id, true);
    tweens.Kill(&target, true);

    EXPECT_EQ(completions, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"apply", "apply", "complete"}));
}

// Loops of one second from 0 to 1, linear: where they are a quarter into the second loop, and
// where they end.
struct LoopCase {
    const char* name;
    LoopType type;
    int loops;
    // The value at 1.25 s: Restart is at 0.25 again, Yoyo is on its way back at 1 - 0.25 = 0.75,
    // and Incremental has added a whole loop, 1 + 0.25 = 1.25.
    float inSecondLoop;
    // Yoyo ends at 0 after an even number of loops and at 1 after an odd one. Incremental ends at
    // the number of loops, here 3.
    float end;
};

void PrintTo(const LoopCase& c, std::ostream* os) {
    *os << c.name;
}

// TweenFixture already derives from testing::Test, so the parameter comes from WithParamInterface.
// TestWithParam would add a second Test base.
class TweenLoops : public TweenFixture, public testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoops, RunEachLoopAndEndExactly) {
    const LoopCase& c = GetParam();
    const Tween t = Move(nullptr, 0.0f, 1.0f, 1.0f)
                        .SetEase(Ease::Linear)
                        .SetLoops(c.loops, c.type)
                        .OnComplete([this] { ++completions; });

    tweens.Update(1.25f, 1.25f);
    EXPECT_NEAR(applied.back()[0], c.inSecondLoop, 1e-6f);

    // Brings the total to loops - 0.25 seconds: with 3 loops, 1.25 + 1.5 = 2.75.
    tweens.Update(c.loops - 1.5f, c.loops - 1.5f);
    EXPECT_TRUE(t.IsActive()) << "a quarter second before the last loop ends";
    EXPECT_EQ(completions, 0);

    tweens.Update(0.25f, 0.25f);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(applied.back()[0], c.end);
    EXPECT_EQ(completions, 1);
}

INSTANTIATE_TEST_SUITE_P(Tween, TweenLoops,
                         testing::Values(LoopCase{"Restart", LoopType::Restart, 2, 0.25f, 1.0f},
                                         LoopCase{"YoyoEven", LoopType::Yoyo, 2, 0.75f, 0.0f},
                                         LoopCase{"YoyoOdd", LoopType::Yoyo, 3, 0.75f, 1.0f},
                                         LoopCase{"Incremental", LoopType::Incremental, 3, 1.25f,
                                                  3.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTiming, YoyoRetracesItsCurveOnTheWayBack) {
    Move(nullptr, 0.0f, 1.0f, 1.0f).SetEase(Ease::OutBack).SetLoops(2, LoopType::Yoyo);
    tweens.Update(0.75f, 0.75f);
    const float out = applied.back()[0];
    tweens.Update(0.5f, 0.5f);  // as far into the way back as 0.75 was into the way out
    // A total of 1.25 s is 0.25 into the way back, which mirrors to a progress of 0.75. Easing the
    // way back afresh would give 1 - OutBack(0.25), a different value.
    EXPECT_NEAR(applied.back()[0], out, 1e-5f);
}

TEST_F(TweenTiming, EndlessLoopsRunUntilKilled) {
    const Tween t = Move(nullptr, 0.0f, 1.0f, 0.5f).SetLoops(-1, LoopType::Yoyo);
    for (int i = 0; i < 100; ++i) tweens.Update(0.37f, 0.37f);
    EXPECT_TRUE(t.IsActive());
    // One step worth about two billion loops. A float this large has no fraction left, yet the
    // tween must go on and its value must stay between its two ends.
    tweens.Update(1e9f, 1e9f);
    EXPECT_TRUE(t.IsActive());
    EXPECT_GE(applied.back()[0], 0.0f);
    EXPECT_LE(applied.back()[0], 1.0f);
    tweens.Kill(t.Id());
    EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(TweenTiming, OneLongStepFinishesAllLoopsWithOneApplyAndOneCompletion) {
    Move(nullptr, 0.0f, 2.0f, 1.0f).SetLoops(3, LoopType::Restart).OnComplete([this] {
        ++completions;
    });
    tweens.Update(50.0f, 50.0f);
    // The two loop ends that the step jumps over are not applied on their own.
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0][0], 2.0f);
    EXPECT_EQ(completions, 1);
}

using TweenKill = TweenFixture;

TEST_F(TweenKill, ByTargetStopsAllOfThatTargetAndNoneOfAnother) {
    int a = 0;
    int b = 0;
    std::vector<Values> ofB;
    Move(&a, 0.0f, 1.0f, 1.0f).OnComplete([this] { ++completions; });
    Move(&a, 5.0f, 6.0f, 1.0f).SetDelay(0.5f);
    tweens.Add(&b, 1, From({0}), {1}, 1.0f, [&](const Values& v) { ofB.push_back(v); });
    // The second tween is still in its delay, and it counts as active and is killed like the
    // running one.
    EXPECT_EQ(tweens.ActiveCount(&a), 2);

    EXPECT_EQ(tweens.Kill(&a), 2);
    tweens.Update(2.0f, 2.0f);

    EXPECT_TRUE(applied.empty());
    EXPECT_EQ(completions, 0) << "a plain kill does not complete";
    EXPECT_EQ(ofB.size(), 1u);
    EXPECT_EQ(tweens.ActiveCount(&a), 0);
    EXPECT_EQ(tweens.Kill(&a), 0);
}

// Kill(id, true) at some point of a tween from 2 to 5 of 0.4 s: where it must jump to.
struct CompleteCase {
    const char* name;
    float delay;
    int loops;
    LoopType type;
    bool relative;
    float elapsed;  // before the kill
    float end;
};

void PrintTo(const CompleteCase& c, std::ostream* os) {
    *os << c.name;
}

class TweenKillComplete : public TweenFixture, public testing::WithParamInterface<CompleteCase> {};

TEST_P(TweenKillComplete, JumpsToTheEndValuesAndCompletes) {
    const CompleteCase& c = GetParam();
    int reads = 0;
    auto from = [&] {
        ++reads;
        return Values{2.0f};
    };
    const TweenId id = tweens.Add(nullptr, 1, from, {5.0f}, 0.4f, Record())
                           .SetDelay(c.delay)
                           .SetLoops(c.loops, c.type)
                           .SetRelative(c.relative)
                           .OnComplete([this] { ++completions; });
    // Depending on the case, this leaves the tween running, still in its delay or on its way back.
    tweens.Update(c.elapsed, c.elapsed);

    tweens.Kill(id, true);

    ASSERT_FALSE(applied.empty());
    EXPECT_EQ(applied.back()[0], c.end);
    EXPECT_EQ(completions, 1);
    // A tween killed during its delay has not read its start yet, so Kill must read it. One that
    // is already running must not read it again.
    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(tweens.IsActive(id));
    const size_t applies = applied.size();
    tweens.Update(1.0f, 1.0f);
    EXPECT_EQ(applied.size(), applies);
}

// The ends follow from a start of 2 and an end of 5. Relative gives 2 + 5 = 7, and three
// incremental loops give 2 + 3 * 3 = 11. The endless yoyo has no last loop, so it finishes the
// current one: 0.5 s is 0.1 s into the way back, which ends at 2.
INSTANTIATE_TEST_SUITE_P(
    Tween, TweenKillComplete,
    testing::Values(CompleteCase{"Running", 0.0f, 1, LoopType::Restart, false, 0.1f, 5.0f},
                    CompleteCase{"StillInDelay", 10.0f, 1, LoopType::Restart, false, 0.1f, 5.0f},
                    CompleteCase{"RelativeInDelay", 10.0f, 1, LoopType::Restart, true, 0.1f, 7.0f},
                    CompleteCase{"YoyoEven", 0.0f, 2, LoopType::Yoyo, false, 0.1f, 2.0f},
                    CompleteCase{"YoyoOdd", 0.0f, 3, LoopType::Yoyo, false, 0.1f, 5.0f},
                    CompleteCase{"Incremental", 0.0f, 3, LoopType::Incremental, false, 0.1f, 11.0f},
                    CompleteCase{"EndlessYoyoOnTheWayBack", 0.0f, -1, LoopType::Yoyo, false, 0.5f,
                                 2.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenKill, ByTargetWithCompleteEndsEveryTweenOfThatTarget) {
    int a = 0;
    Move(&a, 0.0f, 1.0f, 1.0f).OnComplete([this] { ++completions; });
    Move(&a, 0.0f, 2.0f, 1.0f).SetDelay(3.0f).OnComplete([this] { ++completions; });
    // The second tween has 3 s of delay left, but completing skips the wait. The values below
    // arrive in the order the tweens were added.
    EXPECT_EQ(tweens.Kill(&a, true), 2);
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[0][0], 1.0f);
    EXPECT_EQ(applied[1][0], 2.0f);
    EXPECT_EQ(completions, 2);
}

TEST_F(TweenKill, ClearStopsEverythingWithoutCompleting) {
    Move(nullptr, 0.0f, 1.0f, 1.0f).OnComplete([this] { ++completions; });
    // Its value is already applied and its completion is due on the next update, so Clear has to
    // drop that pending call as well.
    Move(nullptr, 0.0f, 1.0f, 0.0f).OnComplete([this] { ++completions; });
    tweens.Clear();
    tweens.Update(1.0f, 1.0f);
    EXPECT_EQ(tweens.Count(), 0u);
    EXPECT_EQ(completions, 0);
}

using TweenInput = TweenFixture;

TEST_F(TweenInput, WithoutASetterNothingIsAdded) {
    // Add still returns a Tween, with id 0, so the chained SetEase must cope with a tween that
    // does not exist.
    const Tween t = tweens.Add(nullptr, 1, From({0}), {1}, 1.0f, nullptr).SetEase(Ease::Linear);
    EXPECT_EQ(t.Id(), 0u);
    EXPECT_EQ(tweens.Count(), 0u);
    EXPECT_TRUE(Logged());
}

TEST_F(TweenInput, ComponentCountIsClampedToOneToFour) {
    // The zero duration makes Add apply at once, so the clamped counts, 4 for 7 and 1 for 0, show
    // without an update.
    tweens.Add(nullptr, 7, From({}), {1, 2, 3, 4}, 0.0f, Record());
    tweens.Add(nullptr, 0, From({}), {1, 2, 3, 4}, 0.0f, Record());
    EXPECT_TRUE(Logged());
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[0], (Values{1, 2, 3, 4}));
    EXPECT_EQ(applied[1], (Values{1, 0, 0, 0}));
}

TEST_F(TweenInput, BadDurationIsTreatedAsZero) {
    for (float bad :
         {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        applied.clear();
        Move(nullptr, 0.0f, 2.0f, bad);
        EXPECT_TRUE(Logged()) << bad;
        // One value without any Update shows that the bad duration was taken as zero, since other
        // tweens are first applied in Update.
        ASSERT_EQ(applied.size(), 1u) << bad;
        EXPECT_EQ(applied[0][0], 2.0f);
    }
}

TEST_F(TweenInput, DamagedValuesFallBackToSaneOnes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The first component takes its end, 4, as its start and stays there. The second runs from 1
    // to 0 and is at 0.5 halfway.
    tweens.Add(nullptr, 2, From({nan, 1.0f}), {4.0f, nan}, 1.0f, Record()).SetEase(Ease::Linear);
    tweens.Update(0.5f, 0.5f);
    EXPECT_TRUE(Logged());
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0][0], 4.0f) << "a damaged start does not move that value";
    EXPECT_NEAR(applied[0][1], 0.5f, 1e-6f) << "a damaged end is 0";
}

TEST_F(TweenInput, BadTimeStepIsIgnored) {
    Move(nullptr, 0.0f, 1.0f, 1.0f);
    tweens.Update(std::numeric_limits<float>::quiet_NaN(), -1.0f);
    EXPECT_TRUE(Logged());
    EXPECT_TRUE(applied.empty());
    // A full second ends the tween, so the bad step has left its clock usable.
    tweens.Update(1.0f, 1.0f);
    EXPECT_EQ(applied.back()[0], 1.0f);
}

TEST_F(TweenInput, WithoutAStartTheTweenStaysAtItsEnd) {
    tweens.Add(nullptr, 1, nullptr, {3.0f}, 1.0f, Record());
    EXPECT_TRUE(Logged());
    tweens.Update(0.5f, 0.5f);
    tweens.Update(0.5f, 0.5f);
    // Halfway and at the end the value is 3, because the missing start is replaced by the end.
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[0][0], 3.0f);
    EXPECT_EQ(applied[1][0], 3.0f);
}

TEST_F(TweenInput, OptionsForUnknownTweensAreLoggedAndIgnored) {
    tweens.SetEase(12345, Ease::Linear);
    tweens.SetDelay(12345, 1.0f);
    tweens.OnComplete(12345, [] {});
    EXPECT_TRUE(Logged());
    tweens.Kill(TweenId{12345});
    EXPECT_FALSE(tweens.IsActive(12345));
}

TEST_F(TweenInput, StartOptionsAreRefusedOnceTheTweenRuns) {
    const Tween t = Move(nullptr, 0.0f, 1.0f, 1.0f);
    tweens.Update(0.5f, 0.5f);
    // Empties the log so that the check below sees just the two refused calls.
    Log::TakeRecent();
    tweens.SetDelay(t, 5.0f);
    tweens.SetLoops(t, 3, LoopType::Yoyo);
    EXPECT_TRUE(Logged());
    tweens.Update(0.5f, 0.5f);
    // The two updates add up to the original duration of 1 s. An accepted delay or more loops
    // would have kept the tween active.
    EXPECT_FALSE(t.IsActive()) << "neither the delay nor the loops took effect";
    EXPECT_EQ(applied.back()[0], 1.0f);
}

TEST_F(TweenInput, UnknownEaseIsLoggedOnceAndTheDefaultIsUsed) {
    Move(nullptr, 0.0f, 1.0f, 1.0f).SetEase(static_cast<Ease>(77));
    EXPECT_TRUE(Logged());
    tweens.Update(0.5f, 0.5f);
    // The first Logged call emptied the record, so this one covers the update alone. The unknown
    // ease has to be dealt with in SetEase, not at each step.
    EXPECT_FALSE(Logged()) << "not again on every step";
    EXPECT_NEAR(applied.back()[0], Evaluate(Ease::Default, 0.5f), 1e-6f);
}

TEST_F(TweenInput, BadLoopCountMeansOneLoop) {
    // -1 asks for endless loops, but other counts below 1 do not. With Yoyo a second loop would
    // head back to 0, so stopping at 1 after one second shows a single loop.
    for (int bad : {0, -7}) {
        const Tween t = Move(nullptr, 0.0f, 1.0f, 1.0f).SetLoops(bad, LoopType::Yoyo);
        EXPECT_TRUE(Logged()) << bad;
        tweens.Update(1.0f, 1.0f);
        EXPECT_FALSE(t.IsActive()) << bad;
        EXPECT_EQ(applied.back()[0], 1.0f);
    }
}

}  // namespace
}  // namespace platform
