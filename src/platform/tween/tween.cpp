/*
 * Forwards each call on a handle to its manager, passing the id instead of a record pointer, so
 * the manager decides what an ended tween means. Without a manager the setters and Kill do nothing
 * and IsActive is false. Setters return the same handle, so calls can be chained.
 */
#include "platform/tween/tween.h"

#include <utility>

#include "platform/tween/tween_manager.h"

namespace platform {

Tween& Tween::SetEase(Ease ease) {
    if (manager_) manager_->SetEase(id_, ease);
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (manager_) manager_->SetDelay(id_, seconds);
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (manager_) manager_->SetLoops(id_, loops, type);
    return *this;
}

Tween& Tween::SetUnscaledTime(bool unscaled) {
    if (manager_) manager_->SetUnscaledTime(id_, unscaled);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (manager_) manager_->OnComplete(id_, std::move(callback));
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    if (manager_) manager_->SetRelative(id_, relative);
    return *this;
}

bool Tween::IsActive() const {
    return manager_ && manager_->IsActive(id_);
}

void Tween::Kill(bool complete) {
    if (manager_) manager_->Kill(id_, complete);
}

}  // namespace platform
