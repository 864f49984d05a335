#pragma once

#include <functional>

#include <glm/glm.hpp>

#include "platform/tween/tween_manager.h"

namespace platform {

class GameObject;
class TextMesh;

/// A started tween, with chained settings: MoveX(cube, 0, 0.2f).SetEase(Ease::InOutQuad).
class TweenHandle {
  public:
    TweenHandle(TweenManager& m, TweenId id) : manager_(&m), id_(id) {}
    TweenHandle& SetEase(Ease e) {
        manager_->SetEase(id_, e);
        return *this;
    }
    TweenHandle& SetDelay(float seconds) {
        manager_->SetDelay(id_, seconds);
        return *this;
    }
    TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart) {
        manager_->SetLoops(id_, loops, type);
        return *this;
    }
    /// Runs on real time, also while the game's time scale is 0.
    TweenHandle& SetUpdateUnscaled(bool unscaled = true) {
        manager_->SetUnscaledTime(id_, unscaled);
        return *this;
    }
    TweenHandle& OnComplete(std::function<void()> f) {
        manager_->OnComplete(id_, std::move(f));
        return *this;
    }
    TweenId Id() const { return id_; }

  private:
    TweenManager* manager_;
    TweenId id_;
};

// Tweens on an object are keyed by the object: KillTweens(object) stops all of them.
TweenHandle MoveTo(GameObject& o, glm::vec3 to, float duration);
TweenHandle MoveX(GameObject& o, float x, float duration);
TweenHandle MoveZ(GameObject& o, float z, float duration);
TweenHandle ScaleTo(GameObject& o, float scale, float duration);
TweenHandle RotateTo(GameObject& o, glm::vec3 eulerDegrees, float duration);
/// Shakes the object's position around where it stands and returns it there.
TweenHandle ShakePosition(GameObject& o, float duration, float strength, int vibrato = 10);
/// Fades a world text's alpha.
TweenHandle FadeText(TextMesh& text, float alpha, float duration);
/// Any float: calls `apply` with values from `from` to `to`.
TweenHandle TweenFloat(const void* target, float from, float to, float duration,
                       std::function<void(float)> apply);
int KillTweens(const GameObject& o, bool complete = false);

}  // namespace platform
