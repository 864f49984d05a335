#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace platform {

/// What a suspended task waits for. The scheduler checks it once per frame, after the
/// objects' per-frame update.
struct TaskWait {
    enum class Kind { NextFrame, GameSeconds, RealSeconds, Until };
    Kind kind = Kind::NextFrame;
    double until = 0.0;    ///< clock value to reach, for the two second waits
    double seconds = 0.0;  ///< requested length, resolved to `until` by the scheduler
    std::function<bool()> predicate;
};

namespace detail {
/// Coroutine frames come from the engine's block pool, so that starting a task during play
/// (every merge starts several) reuses memory instead of asking the heap.
void* AllocateTaskFrame(std::size_t size);
void FreeTaskFrame(void* frame, std::size_t size) noexcept;
}  // namespace detail

/// A timed task: a C++20 coroutine owned by a scene object. Write it as a member function
/// returning Task and start it with Component::StartCoroutine; it ends when its owner is
/// deactivated, given back to the pool or destroyed, or when stopped by its handle.
class Task {
  public:
    struct promise_type {
        TaskWait wait;
        /// What the task threw; it then ends, and the scheduler logs it and goes on.
        std::exception_ptr error;
        static void* operator new(std::size_t size) { return detail::AllocateTaskFrame(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            detail::FreeTaskFrame(frame, size);
        }
        Task get_return_object() {
            return Task(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() {
        if (handle_) handle_.destroy();
    }

    /// Hands the coroutine over to the scheduler.
    Handle Release() { return std::exchange(handle_, {}); }

  private:
    Handle handle_;
};

namespace detail {
struct WaitAwaiter {
    TaskWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};
}  // namespace detail

/// Resumes after `seconds` of game time (scaled: frozen while the time scale is 0).
inline detail::WaitAwaiter WaitSeconds(double seconds) {
    return {{TaskWait::Kind::GameSeconds, 0.0, seconds, {}}};
}
/// Resumes after `seconds` of real time, whatever the time scale.
inline detail::WaitAwaiter WaitSecondsRealtime(double seconds) {
    return {{TaskWait::Kind::RealSeconds, 0.0, seconds, {}}};
}
/// Resumes in the next frame.
inline detail::WaitAwaiter NextFrame() {
    return {{TaskWait::Kind::NextFrame, 0.0, 0.0, {}}};
}
/// Resumes in the first frame in which `predicate` holds (checked once per frame).
inline detail::WaitAwaiter WaitUntil(std::function<bool()> predicate) {
    return {{TaskWait::Kind::Until, 0.0, 0.0, std::move(predicate)}};
}

/// Identifies a started task so that it can be stopped; 0 is none.
using TaskId = std::uint64_t;

}  // namespace platform
