#pragma once

#include "platform/tween/tween_manager.h"
#include "platform/ui/canvas.h"

namespace hud {

/// Every button, field and list of the canvas shrinks a little when pressed and springs back,
/// on real time (screens that freeze the game have buttons too). Only the drawing moves.
void AnimatePresses(platform::Canvas& canvas, platform::TweenManager& tweens);

}  // namespace hud
