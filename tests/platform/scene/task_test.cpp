/*
 * Runs coroutine tasks on a probe component and checks in which frame, and on which clock, the
 * code after a wait resumes, or that it never does. The probe's tasks count their steps before and
 * after the co_await and note the clock on resuming; tests start them through StartCoroutine and
 * advance the scene frame by frame or by seconds. A task belongs to the object it was started on,
 * so deactivating or destroying that object, or an object above it, ends the task for good.
 */
#include <functional>

#include <gtest/gtest.h>

#include "support/scene_test_support.h"

namespace platform {
namespace {

/// Timed tasks that note when and whether their code after the wait ran.
class TaskProbe : public Component {
  public:
    // The three -1 values mean that nothing has resumed yet; real frame numbers and times start at
    // 0.
    long resumedFrame = -1;
    double resumedGameTime = -1.0;
    double resumedRealTime = -1.0;
    int firstSteps = 0;  // code before the first wait
    int afterWaits = 0;  // code after a wait
    int predicateChecks = 0;
    bool flag = false;
    bool startNextFrameInUpdate = false;
    long startedInUpdateFrame = -1;

    // Calling this only creates the task. Its body, including the step count, runs once
    // StartCoroutine accepts it, which is why a refused task leaves firstSteps at 0.
    Task GameWait(double seconds) {
        ++firstSteps;
        co_await WaitSeconds(seconds);
        Resumed();
    }
    Task RealWait(double seconds) {
        ++firstSteps;
        co_await WaitSecondsRealtime(seconds);
        Resumed();
    }
    Task OneFrame() {
        ++firstSteps;
        co_await NextFrame();
        Resumed();
    }
    Task UntilFlag() {
        ++firstSteps;
        // The predicate reads flag through the probe each time it is polled, so a test can set the
        // flag between frames and also count the polls.
        co_await WaitUntil([this] {
            ++predicateChecks;
            return flag;
        });
        Resumed();
    }

    void Update() override {
        if (!startNextFrameInUpdate) return;
        // Cleared before starting, so later updates do not start further tasks.
        startNextFrameInUpdate = false;
        startedInUpdateFrame = scene().time.frameCount;
        StartCoroutine(OneFrame());
    }

  private:
    // Shared by all tasks of the probe: a second resume raises the count and overwrites the noted
    // frame and times.
    void Resumed() {
        ++afterWaits;
        resumedFrame = scene().time.frameCount;
        resumedGameTime = scene().time.time;
        resumedRealTime = scene().time.unscaledTime;
    }
};

class TaskTest : public SceneTest {
  protected:
    TaskTest() : owner(scene.CreateObject("Owner")), probe(owner.AddComponent<TaskProbe>()) {}

    GameObject& owner;
    TaskProbe& probe;
};

TEST_F(TaskTest, GameSecondsResumeInTheFirstFrameThatReachesTheWait) {
    probe.StartCoroutine(probe.GameWait(0.5));
    EXPECT_EQ(probe.firstSteps, 1);  // runs up to its wait at once

    // Single frames let the loop stop right at the resume; the limit of 60 ends it if the task
    // never comes back.
    for (int i = 0; i < 60 && probe.afterWaits == 0; ++i) Frames(1);

    ASSERT_EQ(probe.afterWaits, 1);
    EXPECT_GE(probe.resumedGameTime, 0.5 - 1e-6);
    // One frame earlier the wait must not have been over. With frames of 0.1 s, resuming at 0.5
    // passes (0.4 is too early), but 0.6 fails (0.5 was already enough). The 1e-6 absorbs rounding
    // in the summed time.
    EXPECT_LT(probe.resumedGameTime - kTestFrame, 0.5 - 1e-6) << "resumed a frame late";
    EXPECT_EQ(probe.resumedFrame, FramesIn(0.5));
}

TEST_F(TaskTest, GameSecondsStandStillWhileTimeIsFrozen) {
    scene.time.timeScale = 0.0f;
    probe.StartCoroutine(probe.GameWait(0.5));
    Seconds(2.0);
    EXPECT_EQ(probe.afterWaits, 0);

    // Game time only starts counting once the clock runs again.
    scene.time.timeScale = 1.0f;
    // Frames are still counted while time is frozen, so the expected resume is measured from this
    // frame and not from the start.
    const long thawed = scene.time.frameCount;
    Seconds(0.45);
    EXPECT_EQ(probe.afterWaits, 0);
    Seconds(0.1);
    ASSERT_EQ(probe.afterWaits, 1);
    EXPECT_EQ(probe.resumedFrame - thawed, FramesIn(0.5));
}

TEST_F(TaskTest, RealSecondsRunWhileTimeIsFrozen) {
    scene.time.timeScale = 0.0f;
    probe.StartCoroutine(probe.RealWait(0.5));
    Seconds(0.45);
    EXPECT_EQ(probe.afterWaits, 0);
    Seconds(0.1);

    ASSERT_EQ(probe.afterWaits, 1);
    EXPECT_GE(probe.resumedRealTime, 0.5 - 1e-6);
    EXPECT_LT(probe.resumedRealTime - kTestFrame, 0.5 - 1e-6);
    // Game time was frozen from the start, so it is exactly zero although half a real second has
    // passed.
    EXPECT_EQ(probe.resumedGameTime, 0.0);
}

TEST_F(TaskTest, NextFrameResumesInTheFollowingFrame) {
    probe.StartCoroutine(probe.OneFrame());
    EXPECT_EQ(probe.afterWaits, 0);
    Frames(1);
    EXPECT_EQ(probe.afterWaits, 1);
    EXPECT_EQ(probe.resumedFrame, 1);
}

TEST_F(TaskTest, NextFrameStartedDuringAnUpdateWaitsForTheFollowingFrame) {
    // Frames run beforehand so that the task starts inside a later frame's Update. The danger is a
    // task pass after Update in that same frame, which would resume it too early.
    Frames(2);
    probe.startNextFrameInUpdate = true;
    Frames(1);
    ASSERT_EQ(probe.firstSteps, 1);
    EXPECT_EQ(probe.afterWaits, 0) << "resumed in the frame that started it";
    Frames(1);
    EXPECT_EQ(probe.afterWaits, 1);
    EXPECT_EQ(probe.resumedFrame, probe.startedInUpdateFrame + 1);
}

TEST_F(TaskTest, WaitUntilChecksOncePerFrameAndResumesInTheFrameItHolds) {
    probe.StartCoroutine(probe.UntilFlag());
    Frames(5);
    // Five frames give five checks, so starting the task does not add one of its own.
    EXPECT_EQ(probe.predicateChecks, 5);
    EXPECT_EQ(probe.afterWaits, 0);

    probe.flag = true;
    Frames(1);
    EXPECT_EQ(probe.afterWaits, 1);
    EXPECT_EQ(probe.resumedFrame, 6);
    Frames(3);
    EXPECT_EQ(probe.predicateChecks, 6) << "a finished wait is not checked again";
}

enum class Ending { DeactivateOwner, DeactivateParent, DestroyOwner, StopById, StopAll };
// GoogleTest finds this overload by argument lookup and shows the name in place of raw bytes.
void PrintTo(Ending e, std::ostream* os) {
    // Indexed by the enumerator's value, so the names must keep the order of Ending, and a new
    // enumerator needs an entry here.
    static const char* const kNames[] = {"DeactivateOwner", "DeactivateParent", "DestroyOwner",
                                         "StopById", "StopAll"};
    *os << kNames[int(e)];
}

class TaskEndingTest : public TaskTest, public testing::WithParamInterface<Ending> {};

TEST_P(TaskEndingTest, CodeAfterTheWaitNeverRuns) {
    GameObject& parent = scene.CreateObject("Parent");
    owner.SetParent(&parent);
    const TaskId id = probe.StartCoroutine(probe.GameWait(0.5));
    // Zero is what StartCoroutine returns when it refuses a task.
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(scene.Tasks().IsRunning(id));
    Seconds(0.25);

    switch (GetParam()) {
        case Ending::DeactivateOwner:
            owner.SetActive(false);
            break;
        case Ending::DeactivateParent:
            parent.SetActive(false);
            break;
        case Ending::DestroyOwner:
            owner.Destroy();
            break;
        case Ending::StopById:
            probe.StopCoroutine(id);
            break;
        case Ending::StopAll:
            probe.StopAllCoroutines();
            break;
    }
    // No frame has run since the switch, so the task must be gone as soon as the ending call
    // returns.
    EXPECT_FALSE(scene.Tasks().IsRunning(id));
    EXPECT_EQ(scene.Tasks().Count(), 0u);

    // Coming back does not revive the task.
    owner.SetActive(true);
    parent.SetActive(true);
    // Only 0.25 seconds of the wait were left; a revived task would have resumed well within this
    // second.
    Seconds(1.0);
    EXPECT_EQ(probe.afterWaits, 0);
}

// Lists the endings by hand: a new enumerator is not tested until it is added here.
INSTANTIATE_TEST_SUITE_P(Endings, TaskEndingTest,
                         testing::Values(Ending::DeactivateOwner, Ending::DeactivateParent,
                                         Ending::DestroyOwner, Ending::StopById, Ending::StopAll));

TEST_F(TaskTest, StoppingOneTaskLeavesTheOthersRunning) {
    const TaskId first = probe.StartCoroutine(probe.GameWait(0.5));
    const TaskId second = probe.StartCoroutine(probe.RealWait(0.5));
    // Both waits last 0.5 seconds and share one counter, so the single resume seen below has to
    // come from the second task.
    probe.StopCoroutine(first);
    Seconds(0.6);
    EXPECT_FALSE(scene.Tasks().IsRunning(first));
    EXPECT_FALSE(scene.Tasks().IsRunning(second));  // finished
    EXPECT_EQ(probe.afterWaits, 1);
    EXPECT_GE(probe.resumedRealTime, 0.5 - 1e-6);
}

TEST_F(TaskTest, ATaskStartedOnAnInactiveObjectDoesNotRun) {
    owner.SetActive(false);
    const TaskId id = probe.StartCoroutine(probe.GameWait(0.1));
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(probe.firstSteps, 0);
    owner.SetActive(true);
    Seconds(0.5);
    EXPECT_EQ(probe.afterWaits, 0);
    EXPECT_EQ(scene.Tasks().Count(), 0u);
}

// The owner's own active flag stays on here; starting must look at the whole chain above it.
TEST_F(TaskTest, ATaskOfAChildUnderAnInactiveParentDoesNotRun) {
    GameObject& parent = scene.CreateObject("Parent");
    owner.SetParent(&parent);
    parent.SetActive(false);
    EXPECT_EQ(probe.StartCoroutine(probe.OneFrame()), 0u);
    EXPECT_EQ(probe.firstSteps, 0);
}

}  // namespace
}  // namespace platform
