#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "platform/tween/ease.h"
#include "platform/tween/tween.h"

namespace platform {

/// What a tween moves: plain values from `from` to `to`, or an offset that starts and ends at
/// zero (shake, punch).
enum class TweenKind { Values, Shake, Punch };

/// Where a tween is in its life. A zero-duration tween is `Ended` as soon as it is added: its
/// end values are already applied and only its completion callback is still due.
enum class TweenPhase { Waiting, Running, Ended };

/// One tween as the manager stores it. Internal to TweenManager.
struct TweenRecord {
    TweenId id = 0;
    const void* target = nullptr;
    TweenKind kind = TweenKind::Values;
    TweenPhase phase = TweenPhase::Waiting;
    int components = 1;

    std::function<std::array<float, 4>()> fromSource;
    std::function<void(const std::array<float, 4>&)> apply;
    std::function<void(const std::array<float, 3>&)> applyOffset;
    std::function<void()> onComplete;

    std::array<float, 4> from{};
    std::array<float, 4> to{};
    float duration = 0.0f;
    float delayLeft = 0.0f;
    double elapsed = 0.0;  // in the current loop; double so that many small steps add up exactly
    int64_t loop = 0;      // loops finished so far

    Ease ease = Ease::Default;
    int loops = 1;  // -1: until killed
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;
    bool relative = false;
    bool endApplied = false;
    bool dead = false;   // killed or finished; its slot is freed once no callback is running
    bool free = false;   // a freed slot, waiting to be reused by the next tween
    bool fresh = false;  // added during an Update: it first moves on the next one

    // Shake and punch.
    std::array<float, 3> strength{};
    int vibrato = 10;
    float elasticity = 1.0f;
    uint32_t seed = 0;
};

}  // namespace platform
