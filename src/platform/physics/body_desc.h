#pragma once

#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/physics/physics_material.h"

namespace platform {

/// Handle of a body in a PhysicsWorld. 0 is "no body"; ids are never reused while the world
/// lives, so a stale id simply stops matching anything.
using BodyId = uint32_t;

/// Discrete checks overlaps once per step; Continuous also sweeps the body along its motion so
/// a fast throw cannot pass through a thin wall.
enum class CollisionDetection { Discrete, Continuous };

/// Static: never moves by itself. Dynamic: moved by gravity, forces and contacts.
/// Kinematic: moved by code only, but still pushes dynamic bodies it runs into.
enum class BodyKind { Static, Dynamic, Kinematic };

/// Everything needed to create a body. Values are checked on AddBody: damaged ones are logged
/// and replaced by the defaults below.
struct BodyDesc {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 halfExtents{0.5f};  ///< box collider, already scaled; clamped to a tiny minimum
    float mass = 1.0f;            ///< kilograms, > 0; ignored for Static and Kinematic
    BodyKind kind = BodyKind::Dynamic;
    bool isTrigger = false;  ///< no contact response; reports trigger enter/stay instead
    PhysicsMaterial material;
    /// Linear drag per second: at the start of every step v *= 1 / (1 + drag * dt).
    float drag = 0.0f;
    bool freezeRotation = false;  ///< the body never turns, whatever hits it
    CollisionDetection detection = CollisionDetection::Discrete;
    void* user = nullptr;  ///< opaque to the physics; the scene's game object
};

}  // namespace platform
