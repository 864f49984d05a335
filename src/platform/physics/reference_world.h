#pragma once

#include <cstddef>
#include <memory>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/physics/body_desc.h"

namespace platform {

class PhysicsWorld;

/// The bodies of a PhysicsWorld built again straight on Bullet, as a program without this
/// engine layer would write them: the same boxes, masses, materials (combined per contact as
/// ours are), collision filters, sleep thresholds and continuous detection; drag becomes
/// Bullet's damping and a rotation freeze its angular factor; Bullet's own fixed-step loop
/// steps it. It reports no events and hands no poses anywhere. The frame benchmarks measure
/// the engine against it; the game never uses it.
class ReferenceWorld {
  public:
    /// `forceBoundsUpdate` is Bullet's default: every body's bounds are computed again every
    /// step, sleeping and static ones included.
    explicit ReferenceWorld(bool forceBoundsUpdate = true);
    ~ReferenceWorld();
    ReferenceWorld(const ReferenceWorld&) = delete;
    ReferenceWorld& operator=(const ReferenceWorld&) = delete;

    /// Matches the bodies `source` has in its simulation: a body that joined is copied with its
    /// whole state (pose, velocities; awake), one that left is dropped, one whose size changed
    /// takes the new size. The others go on with their own state.
    void Sync(const PhysicsWorld& source);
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
