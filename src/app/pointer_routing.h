#pragma once

#include <glm/glm.hpp>

#include "platform/scene/scene.h"
#include "ui/interface_canvas.h"

/// Hands one pointer event (screen pixels, bottom-left origin) to both readers of the
/// pointer: the game's input, and the interface canvas, which clicks buttons. Every runner
/// sends its pointer through here, so a window, a script and the bot are seen alike; it lives
/// in the header so that tests drive this very route.
inline void RoutePointer(platform::Scene& scene, platform::Input::EventType type,
                         glm::vec2 screen) {
    using Type = platform::Input::EventType;
    scene.input.Queue(type, screen);
    if (!InterfaceCanvas::Instance || type == Type::Back) return;
    platform::Canvas& canvas = InterfaceCanvas::Instance->canvas;
    canvas.Layout(scene.screen.width, scene.screen.height);
    if (type == Type::Press) canvas.PointerDown(screen);
    if (type == Type::Move) canvas.PointerMove(screen);
    if (type == Type::Release) canvas.PointerUp(screen);
}
