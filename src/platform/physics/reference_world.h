#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/physics/body_desc.h"
#include "platform/physics/physics_material.h"

namespace platform {

class PhysicsWorld;

/// One body of a world as code set it up, and where it is.
struct ReferenceBody {
    BodyId id = 0;
    BodyKind kind = BodyKind::Static;
    bool trigger = false;
    glm::vec3 halfExtents{0.5f};
    float mass = 1.0f;
    float drag = 0.0f;
    bool freezeRotation = false;
    CollisionDetection detection = CollisionDetection::Discrete;
    PhysicsMaterial material;
    glm::vec3 position{0.0f}, velocity{0.0f}, angularVelocity{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

/// The bodies of a PhysicsWorld built again straight on Bullet, as a program without this
/// engine layer would write them: the same boxes, masses, materials (combined per contact as
/// ours are), collision filters, sleep thresholds and continuous detection; drag becomes
/// Bullet's damping and a rotation freeze its angular factor; Bullet's own fixed-step loop
/// steps it. Its Bullet world has the engine's settings (memory, bounds updated only for
/// bodies that moved). It reports no events and hands no poses anywhere. The frame
/// benchmarks measure the engine against it; the game never uses it.
class ReferenceWorld {
  public:
    ReferenceWorld();
    ~ReferenceWorld();
    ReferenceWorld(const ReferenceWorld&) = delete;
    ReferenceWorld& operator=(const ReferenceWorld&) = delete;

    /// The bodies `world` has in its simulation, by id.
    static std::vector<ReferenceBody> Record(const PhysicsWorld& world);
    /// Matches recorded bodies: a body that joined is copied whole (pose and velocities too;
    /// awake), one that left is dropped, one whose settings changed (kind, trigger, size, mass,
    /// drag, rotation freeze, detection, material) takes the new ones. Poses and velocities of
    /// the others are their own.
    void Sync(const std::vector<ReferenceBody>& bodies);
    void Sync(const PhysicsWorld& source) { Sync(Record(source)); }
    /// A frame of `realDelta` seconds: Bullet's stepSimulation in the scene's 0.02 s steps, at
    /// most 8 in a frame.
    void Frame(float realDelta);

    // Replays what code does to a body, named by its id in the source world. Unknown ids are
    // ignored.
    void SetPose(BodyId source, glm::vec3 position, glm::quat rotation);
    void SetVelocity(BodyId source, glm::vec3 velocity);
    /// The copy's position; the origin for an unknown id.
    glm::vec3 Position(BodyId source) const;

    size_t BodyCount() const;
    /// Dynamic bodies asleep.
    size_t SleepingCount() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
