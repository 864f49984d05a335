#pragma once

#include <glm/glm.hpp>

#include "platform/scene/scene.h"

/// Hands one pointer event (screen pixels, bottom-left origin) to both readers of the
/// pointer: the game's input, and the interface canvas, which clicks buttons. Every runner
/// sends its pointer through here, so a window, a script and the bot are seen alike.
void RoutePointer(platform::Scene& scene, platform::Input::EventType type, glm::vec2 screen);
