/*
 * Turns SDL controller events into aim, throw and back events. Stick and d-pad changes go through
 * the caller's PlayControls, so an aim event appears only when the combined aim moved, while A and
 * B act on the press alone.
 */
#include "platform/window/internal/controller_input.h"

namespace platform {

void PushAim(std::optional<float> aim, std::vector<WindowEvent>& out) {
    if (aim) out.push_back({WindowEvent::Type::Aim, 0, 0, {}, *aim});
}

void TranslateControllerInput(const SDL_Event& e, PlayControls& controls,
                              std::vector<WindowEvent>& out) {
    using Held = PlayControls::Held;
    if (e.type == SDL_CONTROLLERAXISMOTION) {
        // SDL reports -32768 to 32767, so full left comes out just below -1; SetStick clamps it.
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
            PushAim(controls.SetStick(float(e.caxis.value) / 32767.0f), out);
        return;
    }
    if (e.type != SDL_CONTROLLERBUTTONDOWN && e.type != SDL_CONTROLLERBUTTONUP) return;
    // The d-pad needs releases too, or its direction would stay held.
    const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
    switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            PushAim(controls.Set(Held::PadLeft, down), out);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            PushAim(controls.Set(Held::PadRight, down), out);
            break;
        case SDL_CONTROLLER_BUTTON_A:
            if (down) out.push_back({WindowEvent::Type::ThrowKey});
            break;
        case SDL_CONTROLLER_BUTTON_B:
            if (down) out.push_back({WindowEvent::Type::BackKey});
            break;
        default:
            break;
    }
}

}  // namespace platform
