/*
 * Keeps suspended coroutines in a list and resumes each one when its wait is over. Start runs a
 * task to its first wait and stores it with an absolute deadline, and each frame Resume checks the
 * waits, runs the ready tasks and sets their next deadlines. Stopping only marks an entry dead,
 * and Sweep later destroys its coroutine frame. BeginFrame must come before a frame's new tasks,
 * so that the Resume of that frame passes over them.
 */
#include "platform/scene/task_scheduler.h"

#include <algorithm>

#include "platform/log/callback_guard.h"

namespace platform {
namespace {
// Resumes a task inside the engine's boundary: a task that throws ends there, logged.
void ResumeGuarded(Task::Handle h) {
    h.resume();
    // The exception sits in the promise, so callers destroy the coroutine frame only after this
    // returns.
    if (const std::exception_ptr error = h.promise().error)
        RunGuarded("a timed task", [&] { std::rethrow_exception(error); });
}
}  // namespace

TaskScheduler::~TaskScheduler() {
    Clear();
}

void TaskScheduler::Resolve(Entry& e, double gameTime, double realTime) {
    TaskWait& w = e.handle.promise().wait;
    // The relative wait becomes a fixed deadline: 0.5 game seconds asked for at 10.0 gives 10.5.
    if (w.kind == TaskWait::Kind::GameSeconds) w.until = gameTime + w.seconds;
    if (w.kind == TaskWait::Kind::RealSeconds) w.until = realTime + w.seconds;
}

TaskId TaskScheduler::Start(GameObject* owner, Task task, double gameTime, double realTime) {
    Task::Handle h = task.Release();
    // Id 0 stands for an empty task or one that finished in its first step, and real ids begin at
    // 1.
    if (!h) return 0;
    ResumeGuarded(h);
    if (h.done()) {
        h.destroy();
        return 0;
    }
    Entry e{nextId_++, owner, h};
    // NextFrame means the next frame even when the task starts before this frame's Resume.
    e.startedThisFrame = inFrame_;
    Resolve(e, gameTime, realTime);
    (resuming_ ? started_ : tasks_).push_back(e);
    return e.id;
}

void TaskScheduler::Stop(TaskId id) {
    for (auto* list : {&tasks_, &started_})
        for (Entry& e : *list)
            if (e.id == id) e.dead = true;
    // A task may stop itself while running, and destroying a coroutine that is not suspended is
    // undefined, so during Resume the sweep waits for the end.
    if (!resuming_) Sweep();
}

void TaskScheduler::StopAll(const GameObject* owner) {
    for (auto* list : {&tasks_, &started_})
        for (Entry& e : *list)
            if (e.owner == owner) e.dead = true;
    if (!resuming_) Sweep();
}

bool TaskScheduler::IsRunning(TaskId id) const {
    for (auto* list : {&tasks_, &started_})
        for (const Entry& e : *list)
            if (e.id == id && !e.dead) return true;
    return false;
}

void TaskScheduler::Resume(double gameTime, double realTime) {
    resuming_ = true;
    // Index loop: resumed tasks may stop others (marking them dead) but never reallocate
    // tasks_, since new tasks go to started_.
    for (size_t i = 0; i < tasks_.size(); ++i) {
        Entry& e = tasks_[i];
        if (e.dead) continue;
        if (e.startedThisFrame) {
            e.startedThisFrame = false;
            continue;
        }
        const TaskWait& w = e.handle.promise().wait;
        bool ready = false;
        switch (w.kind) {
            case TaskWait::Kind::NextFrame:
                ready = true;
                break;
            case TaskWait::Kind::GameSeconds:
                // The tolerance keeps a clock summed from frame lengths from missing its deadline
                // by a rounding error and waiting one more frame.
                ready = gameTime >= w.until - 1e-9;
                break;
            case TaskWait::Kind::RealSeconds:
                ready = realTime >= w.until - 1e-9;
                break;
            case TaskWait::Kind::Until:
                ready = !w.predicate || w.predicate();
                break;
        }
        if (!ready) continue;
        ResumeGuarded(tasks_[i].handle);
        Entry& after = tasks_[i];
        if (after.handle.done())
            after.dead = true;
        else
            Resolve(after, gameTime, realTime);
    }
    resuming_ = false;
    inFrame_ = false;
    for (Entry& e : started_) {
        e.startedThisFrame = false;
        tasks_.push_back(e);
    }
    started_.clear();
    Sweep();
}

void TaskScheduler::Sweep() {
    auto dead = [](const Entry& e) {
        // std::erase_if tests each element once, so each dead frame is destroyed once.
        if (e.dead) e.handle.destroy();
        return e.dead;
    };
    std::erase_if(tasks_, dead);
    std::erase_if(started_, dead);
}

size_t TaskScheduler::Count() const {
    size_t n = 0;
    for (auto* list : {&tasks_, &started_})
        for (const Entry& e : *list) n += e.dead ? 0 : 1;
    return n;
}

void TaskScheduler::Clear() {
    for (auto* list : {&tasks_, &started_}) {
        for (Entry& e : *list) e.handle.destroy();
        list->clear();
    }
}

}  // namespace platform
