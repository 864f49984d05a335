#pragma once

#include <vector>

#include "platform/scene/task.h"

namespace platform {

class GameObject;

/// Runs the scene's timed tasks. Each task belongs to an object; tasks of an object that is
/// no longer active in the scene are dropped.
class TaskScheduler {
  public:
    TaskScheduler() {
        // a busy board runs a few dozen tasks; the lists never grow during play
        tasks_.reserve(256);
        started_.reserve(64);
    }
    ~TaskScheduler();

    /// Runs the task up to its first wait and keeps it if it is not finished.
    TaskId Start(GameObject* owner, Task task, double gameTime, double realTime);
    void Stop(TaskId id);
    void StopAll(const GameObject* owner);
    bool IsRunning(TaskId id) const;
    /// Marks the start of a frame: tasks started from here on (in Start, Update or a physics
    /// callback) are first checked in the next frame's Resume.
    void BeginFrame() { inFrame_ = true; }
    /// Resumes every task whose wait is over. Tasks started while resuming, or earlier in the
    /// same frame, run their first step at once and are first checked in the next call.
    void Resume(double gameTime, double realTime);
    size_t Count() const;
    void Clear();

  private:
    struct Entry {
        TaskId id;
        GameObject* owner;
        Task::Handle handle;
        bool dead = false;
        bool startedThisFrame = false;
    };
    void Resolve(Entry& e, double gameTime, double realTime);
    void Sweep();

    std::vector<Entry> tasks_;
    std::vector<Entry> started_;  // started during Resume, merged after it
    bool resuming_ = false;
    bool inFrame_ = false;
    TaskId nextId_ = 1;
};

}  // namespace platform
