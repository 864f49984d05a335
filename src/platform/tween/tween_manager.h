#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/tween/ease.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_record.h"

namespace platform {

/// Runs tweens: each one drives a setter (`apply`) with values that change over time. The
/// manager knows nothing about game objects; a tween's `target` is only a key for Kill(target).
///
/// Callbacks (`from`, `apply`, `onComplete`) may add and kill tweens on this same manager,
/// including the tween that is calling. Killed tweens are only marked while callbacks run and
/// are removed afterwards; tweens added from a callback during Update first move on the next
/// Update. Nothing is allocated by Update: tweens are stored once, when added.
class TweenManager {
  public:
    using Values = std::array<float, 4>;
    using Offset = std::array<float, 3>;

    /// `seed` makes shakes repeatable (tests, replays).
    explicit TweenManager(uint32_t seed = 0x5eed1234u) : nextSeed_(seed) {}
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    /// A tween of `components` floats (1..4) from `from` to `to` over `duration` seconds. `apply`
    /// receives the current values on every Update and, at the end, exactly `to` (or exactly the
    /// start values when an even number of yoyo loops ends there). Only the first `components`
    /// entries are used; the others are passed as 0.
    /// `from` is called when the tween starts, after its delay, so a move that starts later
    /// begins wherever the object is by then.
    /// A zero-duration tween is applied at once, inside Add, because callers use it as "set
    /// now"; `from` is not called for it, and its OnComplete callback runs on the next Update.
    /// Without `apply` nothing is added and the id is 0.
    Tween Add(const void* target, int components, std::function<Values()> from, Values to,
              float duration, std::function<void(const Values&)> apply);

    /// A shake: `apply` receives random offsets, within `strength` on each axis, that shrink to
    /// exactly zero at the end. `vibrato` is how many offsets the shake passes through.
    /// The ease defaults to linear for shakes and punches.
    Tween AddShake(const void* target, Offset strength, float duration, int vibrato,
                   std::function<void(const Offset&)> apply);
    Tween AddShake(const void* target, float strength, float duration, int vibrato,
                   std::function<void(const Offset&)> apply);

    /// A punch: an offset pushed along `punch` that springs back `vibrato` times and ends at
    /// exactly zero. `elasticity` in [0,1] scales how far it swings behind the rest position.
    Tween AddPunch(const void* target, Offset punch, float duration, int vibrato, float elasticity,
                   std::function<void(const Offset&)> apply);

    // Options. Ease, unscaled time and the completion callback may change at any time; delay,
    // loops and relative only before the tween has started (a warning is logged otherwise).
    void SetEase(TweenId id, Ease ease);
    void SetDelay(TweenId id, float seconds);
    /// `loops` = -1 runs until killed; otherwise at least 1.
    void SetLoops(TweenId id, int loops, LoopType type);
    /// An unscaled tween follows real time: it keeps running while the game's time scale is 0.
    void SetUnscaledTime(TweenId id, bool unscaled);
    /// Runs once, after the tween's last apply. Not run for a tween killed without completing.
    void OnComplete(TweenId id, std::function<void()> callback);
    /// A relative tween moves by `to`: its end is its start values plus `to`.
    void SetRelative(TweenId id, bool relative);

    /// Advances every tween: scaled ones by `scaledDt`, unscaled ones by `unscaledDt` (seconds).
    /// Calling Update from inside a tween callback is refused with a warning.
    void Update(float scaledDt, float unscaledDt);

    /// Stops every tween of `target` and returns how many there were. With `complete`, each one
    /// first jumps to its end values and runs its OnComplete callback. Tweens added by those
    /// callbacks are kept.
    int Kill(const void* target, bool complete = false);
    void Kill(TweenId id, bool complete = false);

    /// True from Add until the tween has finished or been killed.
    bool IsActive(TweenId id) const;
    int ActiveCount(const void* target) const;
    size_t Count() const;
    /// Stops every tween without completing any.
    void Clear();

  private:
    class CallbackScope;

    TweenRecord& NewRecord(const void* target, TweenKind kind, float duration);
    TweenRecord* Find(TweenId id);
    const TweenRecord* Find(TweenId id) const;
    TweenRecord* FindForOption(TweenId id, const char* option, bool onlyBeforeStart);

    void ApplyAtOnce(TweenRecord& r);
    void Step(TweenRecord& r, float dt);
    void Start(TweenRecord& r);
    void Advance(TweenRecord& r, double dt);
    void Finish(TweenRecord& r);
    void Stop(TweenRecord& r, bool complete);
    void Emit(TweenRecord& r, const Values& values);
    void Sweep();

    // A deque, because callbacks add tweens while others are running: adding at the end never
    // moves the stored tweens, so the callback being run stays where it is.
    std::deque<TweenRecord> records_;
    // Slots of ended tweens are reused rather than erased, so that adding and ending tweens
    // during play does not allocate once the game has warmed up.
    std::vector<size_t> freeSlots_;
    // Live slots in the order their tweens were added: updates run in that order, so when two
    // tweens drive the same value the newer one has the last word, whichever slot it reused.
    std::vector<size_t> order_;
    TweenId nextId_ = 1;
    uint32_t nextSeed_;
    int callbackDepth_ = 0;
    bool updating_ = false;
    bool sweepDue_ = false;  // a tween died since the last sweep
    bool anyFresh_ = false;  // a tween was added during this Update
};

}  // namespace platform
