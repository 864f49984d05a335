/*
 * Runs tweens: timed changes that are worked out on each Update and handed to a caller's setter,
 * as values or as shake or punch offsets. The Add calls put a record in a slot, and Update steps
 * the records in the order they were added, through delay, start, loops and finish. Setters, start
 * sources and completion callbacks may call back in to add or kill tweens, so a tween that ends is
 * only marked dead; its slot is emptied for reuse when the outermost CallbackScope closes. A tween
 * of zero duration applies its end value inside Add and is left for a later Update to complete.
 */
#include "platform/tween/tween_manager.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/log/callback_guard.h"
#include "platform/log/log.h"
#include "platform/tween/internal/punch_curve.h"
#include "platform/tween/internal/shake_curve.h"

namespace platform {
namespace {

constexpr int kDefaultVibrato = 10;
// Bounds the loop counter of an endless tween stepped by a huge time with a tiny duration.
constexpr double kMaxLoopsPerStep = 1e15;
// Frame times are floats: 200 steps of 0.005f add up to a hair under 1 s. A loop counts as
// done within a millionth of its duration, so such a tween still ends on its last frame
// instead of one frame late.
constexpr double kLoopSlack = 1e-6;

std::string Describe(TweenId id) {
    return "tween " + std::to_string(id);
}

// Turns a negative, infinite or NaN time into 0, so the stepping code can compare and subtract
// times without checking them.
float Seconds(float seconds, const char* what) {
    if (std::isfinite(seconds) && seconds >= 0.0f) return seconds;
    Log::Warning(std::string("Bad tween ") + what + " " + std::to_string(seconds) + "; using 0");
    return 0.0f;
}

float Finite(float value, float fallback, const char* what) {
    if (std::isfinite(value)) return value;
    Log::Warning(std::string("Tween ") + what + " is not a finite number; using " +
                 std::to_string(fallback));
    return fallback;
}

// Loops count from 0, so a yoyo runs the odd ones, the second, fourth and so on, from end to
// start.
bool Backwards(const TweenRecord& r) {
    return r.loopType == LoopType::Yoyo && r.loop % 2 == 1;
}

// How far an incremental tween has moved on before its current loop, in whole loop distances.
float Shift(const TweenRecord& r) {
    return r.loopType == LoopType::Incremental ? static_cast<float>(r.loop) : 0.0f;
}

// Going from 0 to 10, an incremental tween halfway through its third loop (`loop` is 2) gives 0 +
// 10 * 2 + 10 * 0.5 = 25. Unused components stay 0.
TweenManager::Values ValuesAt(const TweenRecord& r, float eased) {
    TweenManager::Values out{};
    const float shift = Shift(r);
    for (int i = 0; i < r.components; ++i) {
        const float delta = r.to[i] - r.from[i];
        out[i] = r.from[i] + delta * shift + delta * eased;
    }
    return out;
}

TweenManager::Values OffsetAt(const TweenRecord& r, float eased) {
    const TweenManager::Offset o = r.kind == TweenKind::Shake
                                       ? ShakeOffset(r.seed, r.strength, r.vibrato, eased)
                                       : PunchOffset(r.strength, r.vibrato, r.elasticity, eased);
    return {o[0], o[1], o[2], 0.0f};
}

TweenManager::Values At(const TweenRecord& r, float progress) {
    // The progress is turned round before easing, so a backward loop retraces the forward curve: a
    // quarter of the way in, it evaluates the ease at 0.75.
    const float eased = Evaluate(r.ease, Backwards(r) ? 1.0f - progress : progress);
    return r.kind == TweenKind::Values ? ValuesAt(r, eased) : OffsetAt(r, eased);
}

// Stored values are returned untouched, so the last apply is exact.
TweenManager::Values EndValues(const TweenRecord& r) {
    // A shake or punch ends at rest, which is an offset of zero.
    if (r.kind != TweenKind::Values) return {};
    if (Backwards(r)) return r.from;
    if (r.loopType != LoopType::Incremental || r.loop == 0) return r.to;
    return ValuesAt(r, 1.0f);
}

}  // namespace

/// Holds back removing dead tweens while any callback may still be running: the innermost
/// scope to close sweeps.
class TweenManager::CallbackScope {
  public:
    explicit CallbackScope(TweenManager& manager) : manager_(manager) { ++manager_.callbackDepth_; }
    // The depth reaches 0 when the outermost scope closes. A Kill made from a setter during Update
    // takes it from 2 back to 1 and sweeps nothing, so the record that Update is stepping stays
    // intact; Update's own scope then sweeps.
    ~CallbackScope() {
        if (--manager_.callbackDepth_ == 0) manager_.Sweep();
    }
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;

  private:
    TweenManager& manager_;
};

Tween TweenManager::Add(const void* target, int components, std::function<Values()> from, Values to,
                        float duration, std::function<void(const Values&)> apply) {
    if (!apply) {
        Log::Warning("Tween without a setter ignored");
        return {};
    }
    if (components < 1 || components > 4) {
        Log::Warning("Tween of " + std::to_string(components) + " values; using " +
                     std::to_string(std::clamp(components, 1, 4)));
        components = std::clamp(components, 1, 4);
    }
    TweenRecord& r = NewRecord(target, TweenKind::Values, duration);
    r.components = components;
    r.apply = std::move(apply);
    r.fromSource = std::move(from);
    for (int i = 0; i < components; ++i) r.to[i] = Finite(to[i], 0.0f, "end value");
    // Copied before ApplyAtOnce, whose closing scope may sweep the record if the setter killed
    // this tween.
    const TweenId id = r.id;
    if (!r.fromSource && r.duration > 0.0f) {
        Log::Warning(Describe(id) + " has no start values; it stays at its end values");
    }
    if (r.duration == 0.0f) ApplyAtOnce(r);
    return Tween(this, id);
}

Tween TweenManager::AddShake(const void* target, Offset strength, float duration, int vibrato,
                             std::function<void(const Offset&)> apply) {
    if (!apply) {
        Log::Warning("Shake without a setter ignored");
        return {};
    }
    // A shake needs at least one offset between its two ends to move at all; a punch allows 0 and
    // is then a single push.
    if (vibrato < 1) {
        Log::Warning("Shake vibrato " + std::to_string(vibrato) + "; using " +
                     std::to_string(kDefaultVibrato));
        vibrato = kDefaultVibrato;
    }
    TweenRecord& r = NewRecord(target, TweenKind::Shake, duration);
    r.components = 3;
    r.applyOffset = std::move(apply);
    for (int i = 0; i < 3; ++i) r.strength[i] = std::fabs(Finite(strength[i], 0.0f, "strength"));
    r.vibrato = vibrato;
    r.ease = Ease::Linear;
    const TweenId id = r.id;
    if (r.duration == 0.0f) ApplyAtOnce(r);
    return Tween(this, id);
}

Tween TweenManager::AddShake(const void* target, float strength, float duration, int vibrato,
                             std::function<void(const Offset&)> apply) {
    return AddShake(target, Offset{strength, strength, strength}, duration, vibrato,
                    std::move(apply));
}

Tween TweenManager::AddPunch(const void* target, Offset punch, float duration, int vibrato,
                             float elasticity, std::function<void(const Offset&)> apply) {
    if (!apply) {
        Log::Warning("Punch without a setter ignored");
        return {};
    }
    if (vibrato < 0) {
        Log::Warning("Punch vibrato " + std::to_string(vibrato) + "; using " +
                     std::to_string(kDefaultVibrato));
        vibrato = kDefaultVibrato;
    }
    elasticity = Finite(elasticity, 1.0f, "elasticity");
    if (elasticity < 0.0f || elasticity > 1.0f) {
        Log::Warning("Punch elasticity " + std::to_string(elasticity) + " clamped to [0,1]");
        elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    }
    TweenRecord& r = NewRecord(target, TweenKind::Punch, duration);
    r.components = 3;
    r.applyOffset = std::move(apply);
    for (int i = 0; i < 3; ++i) r.strength[i] = Finite(punch[i], 0.0f, "punch");
    r.vibrato = vibrato;
    r.elasticity = elasticity;
    r.ease = Ease::Linear;
    const TweenId id = r.id;
    if (r.duration == 0.0f) ApplyAtOnce(r);
    return Tween(this, id);
}

TweenRecord& TweenManager::NewRecord(const void* target, TweenKind kind, float duration) {
    TweenRecord* slot;
    size_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        slot = &records_[index];
        freeSlots_.pop_back();
        *slot = TweenRecord{};
    } else {
        index = records_.size();
        // A caller up the stack may hold a reference to another record when a callback adds a
        // tween, so records_ must keep its elements in place as it grows.
        slot = &records_.emplace_back();
        // so that freeing slots and ordering them in Update never allocates
        freeSlots_.reserve(records_.size());
        order_.reserve(records_.size());
    }
    // Reused slots are out of order in records_, so the order of adding is kept apart: with slots
    // 0 to 2 taken, then 0 freed and reused, it reads 1, 2, 0.
    order_.push_back(index);
    TweenRecord& r = *slot;
    r.fresh = updating_;
    anyFresh_ = anyFresh_ || r.fresh;
    r.id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;  // 0 stays "no tween" after the counter wraps
    r.target = target;
    r.kind = kind;
    r.duration = Seconds(duration, "duration");
    r.seed = nextSeed_;
    nextSeed_ = nextSeed_ * 1664525u + 1013904223u;
    return r;
}

// Leaves the record alive, so that an OnComplete chained after Add still finds its tween; Step
// finishes it in a later Update. The phase and `endApplied` are set before the setter runs, so a
// setter that completes this tween neither starts it nor applies the end twice. Options that must
// precede the start, such as loops, are refused from here on.
void TweenManager::ApplyAtOnce(TweenRecord& r) {
    CallbackScope scope(*this);
    r.phase = TweenPhase::Ended;
    r.endApplied = true;
    Emit(r, EndValues(r));
}

void TweenManager::SetEase(TweenId id, Ease ease) {
    TweenRecord* r = FindForOption(id, "ease", false);
    if (!r) return;
    if (!IsKnown(ease)) {
        // Checked here once, rather than logged by every step of the tween.
        Log::Warning(Describe(id) + ": unknown ease; using the default");
        ease = Ease::Default;
    }
    r->ease = ease;
}

void TweenManager::SetDelay(TweenId id, float seconds) {
    if (TweenRecord* r = FindForOption(id, "delay", true)) r->delayLeft = Seconds(seconds, "delay");
}

void TweenManager::SetLoops(TweenId id, int loops, LoopType type) {
    TweenRecord* r = FindForOption(id, "loops", true);
    if (!r) return;
    if (loops == 0 || loops < -1) {
        Log::Warning(Describe(id) + ": loop count " + std::to_string(loops) + "; using 1");
        loops = 1;
    }
    if (type != LoopType::Restart && type != LoopType::Yoyo && type != LoopType::Incremental) {
        Log::Warning(Describe(id) + ": unknown loop type; using restart");
        type = LoopType::Restart;
    }
    r->loops = loops;
    r->loopType = type;
}

void TweenManager::SetUnscaledTime(TweenId id, bool unscaled) {
    if (TweenRecord* r = FindForOption(id, "unscaled time", false)) r->unscaled = unscaled;
}

void TweenManager::OnComplete(TweenId id, std::function<void()> callback) {
    if (TweenRecord* r = FindForOption(id, "completion callback", false)) {
        r->onComplete = std::move(callback);
    }
}

void TweenManager::SetRelative(TweenId id, bool relative) {
    // Start adds the start values to `to`, so the choice has to be made before then.
    if (TweenRecord* r = FindForOption(id, "relative", true)) r->relative = relative;
}

void TweenManager::Update(float scaledDt, float unscaledDt) {
    if (updating_) {
        Log::Warning("Tween update called from a tween callback; ignored");
        return;
    }
    scaledDt = Seconds(scaledDt, "time step");
    unscaledDt = Seconds(unscaledDt, "unscaled time step");
    updating_ = true;
    {
        CallbackScope scope(*this);
        // Tweens added by callbacks from here on wait for the next Update.
        const size_t count = order_.size();
        for (size_t i = 0; i < count; ++i) {
            TweenRecord& r = records_[order_[i]];
            if (!r.dead && !r.fresh) Step(r, r.unscaled ? unscaledDt : scaledDt);
        }
    }
    updating_ = false;
    if (!anyFresh_) return;
    anyFresh_ = false;
    for (TweenRecord& r : records_) r.fresh = false;
}

void TweenManager::Step(TweenRecord& r, float dt) {
    // Comes before the time check, so a zero-duration tween completes even while its clock stands
    // still.
    if (r.phase == TweenPhase::Ended) {
        Finish(r);
        return;
    }
    if (dt <= 0.0f) return;
    float left = dt;
    if (r.phase == TweenPhase::Waiting) {
        if (r.delayLeft > dt) {
            r.delayLeft -= dt;
            return;
        }
        // The time beyond the delay goes into the first loop: with 0.2 s of delay left, a step of
        // 0.5 s runs the tween for 0.3 s.
        left = dt - r.delayLeft;
        r.delayLeft = 0.0f;
        Start(r);
        if (r.dead) return;
    }
    Advance(r, left);
}

void TweenManager::Start(TweenRecord& r) {
    // Set before the start source runs: if the source completes this tween, Stop must not find it
    // waiting and start it again.
    r.phase = TweenPhase::Running;
    if (r.kind != TweenKind::Values) return;
    if (!r.fromSource) {
        r.from = r.to;
        return;
    }
    // Read now and not in Add, so the tween starts from what the source gives after the delay. The
    // source may also kill the tween, hence the check that follows.
    const Values from = r.fromSource();
    if (r.dead) return;
    for (int i = 0; i < r.components; ++i) r.from[i] = Finite(from[i], r.to[i], "start value");
    if (r.relative) {
        for (int i = 0; i < r.components; ++i) r.to[i] += r.from[i];
    }
}

void TweenManager::Advance(TweenRecord& r, double dt) {
    // Never 0 here: each Add hands such a tween to ApplyAtOnce, whose Ended phase keeps it out of
    // this method. A new kind of tween must do the same, or this divides by zero.
    const double duration = r.duration;
    r.elapsed += dt;
    const double loopsPassed = r.elapsed / duration + kLoopSlack;
    if (loopsPassed >= 1.0) {
        // Several loops can pass in one step: with a duration of 0.5, 0.4 elapsed and a step of
        // 0.7, 1.1 / 0.5 = 2.2, so `loop` goes up by 2, 0.1 is left and the progress is 0.2.
        const double whole = std::floor(loopsPassed);
        if (r.loops >= 0 && static_cast<double>(r.loop) + whole >= r.loops) {
            Finish(r);
            return;
        }
        r.loop += static_cast<int64_t>(std::min(whole, kMaxLoopsPerStep));
        // The slack can count a loop a hair early, which leaves a tiny negative rest; the clamp
        // makes it 0.
        r.elapsed = std::clamp(r.elapsed - whole * duration, 0.0, duration);
    }
    Emit(r, At(r, static_cast<float>(r.elapsed / duration)));
}

// Callers must hold a CallbackScope, which keeps the record in place while its callbacks run.
void TweenManager::Finish(TweenRecord& r) {
    // Dead first, so a callback that kills or completes this tween again does nothing.
    r.dead = true;
    sweepDue_ = true;
    // The step may have jumped over loops, and EndValues needs the last one: a yoyo of 2 loops
    // gets `loop` 1, which runs backwards, and so ends at its start values. An endless tween ends
    // with its current loop.
    if (r.loops >= 0) r.loop = r.loops - 1;
    if (!r.endApplied) {
        r.endApplied = true;
        Emit(r, EndValues(r));
    }
    if (r.onComplete) RunGuarded("a tween's completion callback", r.onComplete);
}

void TweenManager::Stop(TweenRecord& r, bool complete) {
    // The value stays where the last step left it, and the completion callback does not run.
    if (!complete) {
        r.dead = true;
        sweepDue_ = true;
        return;
    }
    // A tween still in its delay starts now, so its end values know where it started.
    if (r.phase == TweenPhase::Waiting) Start(r);
    if (!r.dead) Finish(r);
}

void TweenManager::Emit(TweenRecord& r, const Values& values) {
    if (r.kind == TweenKind::Values) {
        r.apply(values);
    } else {
        r.applyOffset(Offset{values[0], values[1], values[2]});
    }
}

int TweenManager::Kill(const void* target, bool complete) {
    CallbackScope scope(*this);
    int killed = 0;
    const size_t count = records_.size();  // keeps what the callbacks below add
    for (size_t i = 0; i < count; ++i) {
        TweenRecord& r = records_[i];
        if (r.dead || r.target != target) continue;
        ++killed;
        Stop(r, complete);
    }
    return killed;
}

void TweenManager::Kill(TweenId id, bool complete) {
    TweenRecord* r = Find(id);
    if (!r) return;
    CallbackScope scope(*this);
    Stop(*r, complete);
}

bool TweenManager::IsActive(TweenId id) const {
    return Find(id) != nullptr;
}

int TweenManager::ActiveCount(const void* target) const {
    return static_cast<int>(
        std::count_if(records_.begin(), records_.end(),
                      [target](const auto& r) { return !r.dead && r.target == target; }));
}

// Slots emptied by Sweep stay marked dead, so they are left out; a zero-duration tween counts
// until an Update completes it.
size_t TweenManager::Count() const {
    return static_cast<size_t>(
        std::count_if(records_.begin(), records_.end(), [](const auto& r) { return !r.dead; }));
}

void TweenManager::Clear() {
    if (callbackDepth_ == 0) {
        records_.clear();
        freeSlots_.clear();
        order_.clear();
        return;
    }
    // Code up the stack may still be using a record, so they are only marked here; no completion
    // callback runs.
    for (TweenRecord& r : records_) r.dead = true;
    sweepDue_ = true;
}

TweenRecord* TweenManager::Find(TweenId id) {
    return const_cast<TweenRecord*>(std::as_const(*this).Find(id));
}

const TweenRecord* TweenManager::Find(TweenId id) const {
    if (id == 0) return nullptr;
    // Options are set right after Add, so the newest tweens are the likeliest match.
    for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
        if (it->id == id) return it->dead ? nullptr : &*it;
    }
    return nullptr;
}

TweenRecord* TweenManager::FindForOption(TweenId id, const char* option, bool onlyBeforeStart) {
    if (id == 0) return nullptr;  // Add refused the tween and has said why
    TweenRecord* r = Find(id);
    if (!r) {
        Log::Warning(std::string("Cannot set the ") + option + " of " + Describe(id) +
                     ": it has ended or never existed");
        return nullptr;
    }
    if (onlyBeforeStart && r->phase != TweenPhase::Waiting) {
        Log::Warning(std::string("Cannot set the ") + option + " of " + Describe(id) +
                     ": it has already started");
        return nullptr;
    }
    return r;
}

void TweenManager::Sweep() {
    // Most scopes end with no tween gone: leave the slots alone then.
    if (!sweepDue_) return;
    sweepDue_ = false;
    for (size_t i = 0; i < records_.size(); ++i) {
        TweenRecord& r = records_[i];
        // The `free` mark keeps an emptied slot from being listed twice, which would give it to
        // two tweens at once.
        if (!r.dead || r.free) continue;
        r = TweenRecord{};  // lets go of the callbacks and what they hold
        r.dead = r.free = true;
        freeSlots_.push_back(i);
    }
    // Has to happen before a slot is reused, or the slot would stand in order_ twice and its tween
    // would be stepped twice per Update.
    std::erase_if(order_, [this](size_t index) { return records_[index].free; });
}

}  // namespace platform
