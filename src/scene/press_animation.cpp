#include "scene/press_animation.h"

#include <cstdint>

#include "platform/ui/selectable.h"

namespace hud {
namespace {

constexpr float kPressedScale = 0.92f;
constexpr float kDownSeconds = 0.07f;  // each way: down, then back up

}  // namespace

void AnimatePresses(platform::Canvas& canvas, platform::TweenManager& tweens) {
    canvas.onPress = [&canvas, &tweens](platform::Selectable& pressed) {
        // The widget may be destroyed while it springs back (a list rebuilt): it is looked up
        // by id at every step, and the tween is keyed by the widget so a second press restarts.
        const std::uint64_t id = pressed.Id();
        tweens.Kill(&pressed);
        pressed.pressScale = 1;
        const platform::TweenId t = tweens.Add(
            &pressed, 1,
            [] {
                return platform::TweenManager::Values{1, 0, 0, 0};
            },
            {kPressedScale, 0, 0, 0}, kDownSeconds,
            [&canvas, id](const platform::TweenManager::Values& v) {
                if (auto* w = dynamic_cast<platform::Selectable*>(canvas.FindById(id)))
                    w->pressScale = v[0];
            });
        tweens.SetEase(t, platform::Ease::OutQuad);
        tweens.SetLoops(t, 2, platform::LoopType::Yoyo);
        tweens.SetUnscaledTime(t, true);
    };
}

}  // namespace hud
