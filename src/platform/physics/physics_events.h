#pragma once

#include <glm/vec3.hpp>

#include "platform/physics/body_desc.h"

namespace platform {

/// Two solid bodies started touching during the last step. a < b by id; the scene tells both.
struct ContactEvent {
    BodyId a = 0;
    BodyId b = 0;
    glm::vec3 point{0.0f};  ///< world-space centre of the touching contact points
};

/// A solid dynamic or kinematic body overlaps a trigger body.
struct TriggerEvent {
    BodyId trigger = 0;
    BodyId other = 0;
};

}  // namespace platform
