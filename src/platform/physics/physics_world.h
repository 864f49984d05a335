#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/physics/body_desc.h"
#include "platform/physics/physics_events.h"
#include "platform/physics/physics_material.h"

namespace platform {

/// Where a body is after a step, with the `user` pointer it was created with.
struct BodyPose {
    BodyId id = 0;
    void* user = nullptr;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

/// A rigid-body world of box colliders, stepped at a fixed rate by the scene.
///
/// Every call that names an unknown id (0, removed, never issued) logs a warning and does
/// nothing or returns a default. Damaged input (NaN, infinity) is logged and ignored, so the
/// simulation itself never sees it.
class PhysicsWorld {
  public:
    explicit PhysicsWorld(glm::vec3 gravity = {0.0f, -9.81f, 0.0f});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// Creates a body that is in the simulation at once. Never returns 0.
    BodyId AddBody(const BodyDesc& desc);
    /// Gone for good: the id never comes back.
    void RemoveBody(BodyId id);
    /// False takes the body out of the world (an inactive object): it keeps its pose and
    /// velocity but is not moved, not touched and reports nothing. True puts it back with its
    /// pending forces cleared; its earlier touches are forgotten, so touching again reports a
    /// fresh enter.
    void SetInSimulation(BodyId id, bool inSimulation);
    bool IsInSimulation(BodyId id) const;
    /// True while the id names a live body (never logs).
    bool Contains(BodyId id) const;
    void* User(BodyId id) const;

    // Pose and velocity. Every setter wakes a sleeping body.
    glm::vec3 Position(BodyId id) const;
    glm::quat Rotation(BodyId id) const;
    /// Teleports the body; its velocity is kept. A teleported kinematic body does not shove
    /// what it lands in: use MoveKinematic for that.
    void SetPose(BodyId id, glm::vec3 position, glm::quat rotation);
    /// Kinematic bodies only: the body arrives at the pose by the end of the next step, moving
    /// with the matching velocity so it pushes dynamic bodies along the way.
    void MoveKinematic(BodyId id, glm::vec3 position, glm::quat rotation);
    glm::vec3 Velocity(BodyId id) const;
    /// Static bodies stay still; a kinematic body's velocity always follows how code moves it.
    void SetVelocity(BodyId id, glm::vec3 velocity);
    glm::vec3 AngularVelocity(BodyId id) const;
    /// Ignored while rotation is frozen.
    void SetAngularVelocity(BodyId id, glm::vec3 angularVelocity);
    /// True while a resting dynamic body is asleep (skipped by the solver until disturbed).
    bool IsSleeping(BodyId id) const;
    /// False only when no dynamic body can be awake: none was when the last step ended and
    /// no code has touched a body since (a board at rest).
    bool AnyAwake() const;
    /// Puts a dynamic body to sleep where it stands, its velocity gone, as if it had come to
    /// rest there: it stays until something touches it or code moves it.
    void Sleep(BodyId id);

    // Properties.
    void SetKind(BodyId id, BodyKind kind);
    BodyKind Kind(BodyId id) const;
    void SetTrigger(BodyId id, bool isTrigger);
    bool IsTrigger(BodyId id) const;
    void SetFreezeRotation(BodyId id, bool freeze);
    bool FreezeRotation(BodyId id) const;
    void SetDrag(BodyId id, float drag);
    float Drag(BodyId id) const;
    void SetMaterial(BodyId id, const PhysicsMaterial& material);
    PhysicsMaterial Material(BodyId id) const;
    /// The object's scale changed. Zero or tiny sizes are clamped to a millimetre; negative
    /// sizes (mirrored objects) use their magnitude.
    void SetHalfExtents(BodyId id, glm::vec3 halfExtents);
    glm::vec3 HalfExtents(BodyId id) const;
    void SetCollisionDetection(BodyId id, CollisionDetection detection);
    CollisionDetection Detection(BodyId id) const;
    /// Kilograms, > 0. Kept for Static and Kinematic bodies and used when they turn Dynamic.
    void SetMass(BodyId id, float mass);
    float Mass(BodyId id) const;

    // Forces. They only move Dynamic bodies in the simulation.
    /// Changes the velocity at once: dv = J / m.
    void AddImpulse(BodyId id, glm::vec3 impulse);
    /// Acts during the next Step only: dv = F * dt / m.
    void AddForce(BodyId id, glm::vec3 force);
    /// Like AddForce, plus the torque of the force about the centre of mass.
    void AddForceAtPosition(BodyId id, glm::vec3 force, glm::vec3 worldPoint);

    void SetGravity(glm::vec3 gravity);
    glm::vec3 Gravity() const;

    /// One fixed step of dt seconds (the scene uses 0.02). A dt that is not a positive finite
    /// number is logged and the step is skipped.
    void Step(float dt);

    /// The dynamic bodies the last Step may have moved, by id, with their poses: those awake
    /// after it and those placed by SetPose since the Step before. A sleeping body that code
    /// left alone is where it was. Valid until the next Step; a removed body leaves the list.
    const std::vector<BodyPose>& MovedBodies() const;

    /// Events found by the last Step; read them after it returns. Bullet looks for touches
    /// before it moves the bodies, so a step reports what touches at the poses the bodies had
    /// when it began (a teleport shows in the next step's events). Solid pairs of which at
    /// least one is Dynamic report a contact once per new touch (kinematic bodies do not touch
    /// static or other kinematic ones).
    const std::vector<ContactEvent>& ContactEnters() const;
    /// A dynamic or kinematic body started overlapping a trigger. Triggers do not sense static
    /// bodies or other triggers.
    const std::vector<TriggerEvent>& TriggerEnters() const;
    /// Every step while overlapping, including the step of the enter.
    const std::vector<TriggerEvent>& TriggerStays() const;

    /// Bodies in the simulation overlapping a box (for tests and tools), sorted by id.
    std::vector<BodyId> OverlapBox(glm::vec3 center, glm::vec3 halfExtents,
                                   glm::quat rotation = {1.0f, 0.0f, 0.0f, 0.0f}) const;
    /// Live bodies, in the simulation or not.
    size_t BodyCount() const;
    /// The bodies in the simulation, by id (for tests and tools).
    std::vector<BodyId> BodiesInSimulation() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
