#pragma once

#include <cstdint>
#include <functional>

#include "platform/tween/ease.h"

namespace platform {

class TweenManager;

/// Identifies one tween in its manager; 0 means "no tween".
using TweenId = uint32_t;

/// How a looping tween starts its next loop.
enum class LoopType {
    Restart,      ///< every loop runs from `from` to `to` again
    Yoyo,         ///< loops alternate forwards and backwards; an even count ends at `from`
    Incremental,  ///< every loop continues from where the last ended, by the same distance
};

/// A small handle to a tween, returned by TweenManager::Add so that options can be chained:
/// `tweens.Add(...).SetEase(Ease::OutBack).SetDelay(0.2f);`. It converts to its TweenId, and it
/// stays safe to use after the tween has ended (the calls then do nothing). It must not outlive
/// its manager.
class Tween {
  public:
    Tween() = default;
    Tween(TweenManager* manager, TweenId id) : manager_(manager), id_(id) {}

    TweenId Id() const { return id_; }
    operator TweenId() const { return id_; }

    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    /// `loops` = -1 runs until killed.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetUnscaledTime(bool unscaled = true);
    Tween& OnComplete(std::function<void()> callback);
    Tween& SetRelative(bool relative = true);

    bool IsActive() const;
    void Kill(bool complete = false);

  private:
    TweenManager* manager_ = nullptr;
    TweenId id_ = 0;
};

}  // namespace platform
