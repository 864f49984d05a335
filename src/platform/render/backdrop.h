#pragma once

#include <glm/glm.hpp>

namespace platform {

/// The world around the boards: a sky that fades to a pale horizon over a tiled floor running
/// out to it, so that whatever the camera looks at between boards is a place, not a void.
struct BackdropDraw {
    glm::vec3 skyTop{0.2f, 0.3f, 0.5f};
    glm::vec3 horizon{0.6f, 0.7f, 0.8f};
    glm::vec3 floor{0.2f, 0.25f, 0.35f};
    glm::vec3 sun{1.0f, 0.92f, 0.8f};
    /// World height of the floor: level with the underside of the first board.
    float floorHeight = -0.2f;
};

/// The backdrop in the colours of a theme, from the theme's background colour.
BackdropDraw BackdropFor(glm::vec3 background);

}  // namespace platform
