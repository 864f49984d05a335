#pragma once

#include <cstdint>

#include <glm/glm.hpp>

namespace platform {

/// What every 3D pass of one frame shares. Internal to the renderer.
struct SceneView {
    glm::mat4 view{1};
    glm::mat4 viewProjection{1};
    glm::vec3 cameraPosition{0};
    glm::vec3 toLight{0, 1, 0};  // unit vector towards the sun
    uint64_t frame = 0;          // for cache bookkeeping
    // The sky glossy boxes reflect: the backdrop's colours from its top down to the floor.
    glm::vec3 envSky{0.35f, 0.5f, 0.75f};
    glm::vec3 envHorizon{0.8f, 0.85f, 0.9f};
    glm::vec3 envFloor{0.3f, 0.32f, 0.38f};
    // The sun's shadow map, when one was drawn this frame (0: none).
    unsigned shadowMap = 0;
    glm::mat4 shadowMatrix{0};  // world to the map's texture space and depth
};

}  // namespace platform
