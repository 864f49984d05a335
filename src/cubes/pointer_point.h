#pragma once

#include <glm/glm.hpp>

#include "platform/scene/camera.h"
#include "platform/scene/scene.h"

/// The throwing input reads the pointer as a world point this far in front of the camera; its
/// bounds are in world units on that plane, so they stay fixed on the screen whichever board
/// the camera follows. Runners and tests aim the pointer on the same plane.
inline constexpr float kPointerDepth = 11.0f;

/// The world point under a screen point (pixels, bottom-left origin) at the pointer's depth.
inline glm::vec3 PointerWorldPoint(const platform::Scene& scene, glm::vec2 screen) {
    if (!scene.mainCamera) return {screen.x, screen.y, kPointerDepth};
    return scene.mainCamera->ScreenToWorldPoint({screen.x, screen.y, kPointerDepth});
}

/// The screen point that shows world (x, y) at the pointer's depth.
inline glm::vec2 PointerScreenPoint(const platform::Scene& scene, float x, float y) {
    if (!scene.mainCamera) return {x, y};
    return scene.mainCamera->ScreenPointAt(x, y, kPointerDepth);
}
