// The window's frame pacing: deadlines a frame apart, made up after oversleeping, a fresh
// schedule after an overrun or a new rate; the summary of measured frame times; and the
// start-up's first frames.

#include <gtest/gtest.h>

#include "app/frame_pacer.h"

namespace {

using Clock = FramePacer::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

TEST(FramePacer, DeadlinesFollowEachOtherByOneFrameWhateverTheOversleep) {
    FramePacer pacer;
    const Clock::time_point t0{};
    const Clock::time_point start = t0 + milliseconds(1000);
    Clock::time_point deadline = pacer.Deadline(start, 60);
    EXPECT_NEAR(Ms(deadline - start), 1000.0 / 60, 1e-3);
    for (int i = 0; i < 100; ++i) {
        // each frame starts late: the sleep overshot by 0.3 ms
        const Clock::time_point next = pacer.Deadline(deadline + microseconds(300), 60);
        EXPECT_NEAR(Ms(next - deadline), 1000.0 / 60, 1e-3);
        deadline = next;
    }
    EXPECT_NEAR(Ms(deadline - start), 101 * 1000.0 / 60, 0.01) << "no drift over 100 frames";
}

TEST(FramePacer, AnOverrunOrANewRateStartsAFreshSchedule) {
    FramePacer pacer;
    const Clock::time_point start = Clock::time_point{} + milliseconds(500);
    const Clock::time_point first = pacer.Deadline(start, 30);
    EXPECT_NEAR(Ms(first - start), 1000.0 / 30, 1e-3);
    // a frame that ends 50 ms late does not make the next ones rush
    const Clock::time_point late = first + milliseconds(50);
    EXPECT_NEAR(Ms(pacer.Deadline(late, 30) - late), 1000.0 / 30, 1e-3);
    const Clock::time_point now = late + milliseconds(34);
    EXPECT_NEAR(Ms(pacer.Deadline(now, 120) - now), 1000.0 / 120, 1e-3);
    // a broken rate is raised to the lowest one
    EXPECT_NEAR(Ms(pacer.Deadline(now, 0) - now), 1000.0 / FramePacer::kLowestRate, 1e-3);
}

TEST(FramePacingStats, SumsUpEachWindowOfFrames) {
    FramePacingStats stats(1.0);
    Clock::time_point t{};
    std::optional<FramePacingSummary> summary;
    int frames = 0;
    // 16 ms frames with every tenth one at 26 ms
    for (; !summary && frames < 1000; ++frames) {
        summary = stats.FrameStarted(t, 60);
        stats.FrameWorked(frames % 10 == 9 ? 25.0 : 5.0);
        t += milliseconds(frames % 10 == 9 ? 26 : 16);
    }
    ASSERT_TRUE(summary);
    EXPECT_GE(summary->seconds, 1.0);
    EXPECT_EQ(summary->frames, frames - 1);
    EXPECT_DOUBLE_EQ(summary->medianMs, 16.0);
    EXPECT_DOUBLE_EQ(summary->minMs, 16.0);
    EXPECT_DOUBLE_EQ(summary->maxMs, 26.0);
    EXPECT_DOUBLE_EQ(summary->p95Ms, 26.0);
    EXPECT_DOUBLE_EQ(summary->p5Ms, 16.0);
    EXPECT_NEAR(summary->stdevMs, 3.0, 0.1);
    EXPECT_DOUBLE_EQ(summary->workMedianMs, 5.0);
    EXPECT_DOUBLE_EQ(summary->workP95Ms, 25.0);
    EXPECT_EQ(FramePacingStats::Describe(*summary, 60).rfind("Frame pacing at 60 fps over 1.", 0),
              0u);
}

TEST(FramePacingStats, ANewRateStartsANewWindow) {
    FramePacingStats stats(0.5);
    Clock::time_point t{};
    for (int i = 0; i < 20; ++i, t += milliseconds(16)) EXPECT_FALSE(stats.FrameStarted(t, 60));
    std::optional<FramePacingSummary> summary;
    for (int i = 0; i < 100 && !summary; ++i, t += milliseconds(33))
        summary = stats.FrameStarted(t, 30);
    ASSERT_TRUE(summary);
    EXPECT_DOUBLE_EQ(summary->medianMs, 33.0) << "no 60 fps frame in the 30 fps window";
    EXPECT_DOUBLE_EQ(FramePacingStats::Summarize({}).medianMs, 0.0);
    EXPECT_DOUBLE_EQ(FramePacingStats::Summarize({3, 1, 2, 4}).medianMs, 2.5);
}

// What the pacing summaries leave out: the empty window before the first frame.
TEST(StartupFrames, SaysOnceHowLongTheWindowStoodEmptyAndWhatTheFirstFramesCost) {
    const Clock::time_point start = Clock::time_point{} + milliseconds(1000);
    StartupFrames startup(start);
    startup.WindowOpened(start + milliseconds(50));
    Clock::time_point t = start + milliseconds(300);
    std::optional<std::string> line;
    for (int i = 0; i < StartupFrames::kFrames; ++i, t += milliseconds(17)) {
        EXPECT_FALSE(line) << "only with the last of the first frames";
        line = startup.FrameWorked(t, i == 0 ? 40.0 : 2.5);
    }
    ASSERT_TRUE(line);
    EXPECT_EQ(*line,
              "Start-up: window open after 50 ms, first frame shown after 300 ms (250 ms after "
              "the window opened); work of the first 10 frames: 40.0 2.5 2.5 2.5 2.5 2.5 2.5 "
              "2.5 2.5 2.5 ms (longest 40.0 ms)");
    EXPECT_FALSE(startup.FrameWorked(t, 99.0)) << "said once";
}

}  // namespace
