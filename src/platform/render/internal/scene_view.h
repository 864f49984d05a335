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
};

}  // namespace platform
