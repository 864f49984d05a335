#pragma once

#include <glm/glm.hpp>

#include "platform/ads/test_ad_network.h"
#include "platform/scene/scene.h"
#include "ui/interface_canvas.h"

/// Hands one pointer event (screen pixels, bottom-left origin) to its readers: the interface
/// canvas, which clicks buttons, and the game's input. A press that starts on the interface is
/// the interface's until its release: the game sees neither the press nor its moves nor its
/// release, since the canvas acts on the release at once while the game reads the press a
/// frame later, when the screen it was blocked by may be gone. A press that starts on the board
/// reaches both, so a drag let go over the throw-cancel button (shown only during drags) still
/// reaches the game.
///
/// The ads lie over everything and come first: a shown banner takes the presses on itself, a
/// full-screen ad every press and the back key.
///
/// Every runner sends its pointer and the back key through here, so a window, a script and the
/// bot are seen alike; it lives in the header so that tests drive this very route.
inline void RoutePointer(platform::Scene& scene, platform::Input::EventType type,
                         glm::vec2 screen) {
    using Type = platform::Input::EventType;
    if (auto* ads = platform::ads::TestAdNetwork::Instance;
        ads && ads->TakeInput(type, screen, scene.screen.width, scene.screen.height))
        return;
    InterfaceCanvas* ui = InterfaceCanvas::Instance;
    if (!ui || type == Type::Back) {
        scene.input.Queue(type, screen);
        return;
    }
    platform::Canvas& canvas = ui->canvas;
    // A press finds what it lands on in the layout. The moves of a drag on the board (and its
    // release) read nothing there: laying out the whole canvas for each would cost more than
    // the rest of the event.
    if (type == Type::Press || canvas.PointerReadsLayout())
        canvas.Layout(scene.screen.width, scene.screen.height);
    if (type == Type::Press) ui->pressOnInterface = canvas.IsPointerOverRaycastTarget(screen);
    if (!ui->pressOnInterface) scene.input.Queue(type, screen);
    if (type == Type::Press) canvas.PointerDown(screen);
    if (type == Type::Move) canvas.PointerMove(screen);
    if (type == Type::Release) {
        canvas.PointerUp(screen);
        ui->pressOnInterface = false;
    }
}
