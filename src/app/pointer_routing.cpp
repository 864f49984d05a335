/*
 * Gives a pointer event to the game's input queue first and then to the interface canvas, which is
 * laid out for the current screen size before it gets the point. Back goes to the queue alone.
 */
#include "app/pointer_routing.h"

#include "ui/interface_canvas.h"

void RoutePointer(platform::Scene& scene, platform::Input::EventType type, glm::vec2 screen) {
    using Type = platform::Input::EventType;
    scene.input.Queue(type, screen);
    if (!InterfaceCanvas::Instance || type == Type::Back) return;
    platform::Canvas& canvas = InterfaceCanvas::Instance->canvas;
    canvas.Layout(scene.screen.width, scene.screen.height);
    if (type == Type::Press) canvas.PointerDown(screen);
    if (type == Type::Move) canvas.PointerMove(screen);
    if (type == Type::Release) canvas.PointerUp(screen);
}
