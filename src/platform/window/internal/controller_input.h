#pragma once

#include <vector>

#include <SDL.h>

#include "platform/window/internal/play_controls.h"
#include "platform/window/window_event.h"

namespace platform {

/// An aim event for a new aim of the keys, stick or d-pad; none when the aim did not change.
void PushAim(std::optional<float> aim, std::vector<WindowEvent>& out);

/// What a game controller's stick and buttons do, through SDL's game-controller layer, which
/// maps every known pad to one layout: the left stick or the d-pad aims, A (the bottom face
/// button) throws, B (the right one) is the back key. Other events are left alone.
void TranslateControllerInput(const SDL_Event& e, PlayControls& controls,
                              std::vector<WindowEvent>& out);

}  // namespace platform
