#pragma once

// Internal to the physics facility: one Bullet rigid body with the settings the scene gave it.
// Bullet needs several of them spread over flags, mass properties and activation states; this
// class keeps those consistent. Membership of the world is the world's business.

#include <memory>

#include <btBulletDynamicsCommon.h>
#include <glm/vec3.hpp>

#include "platform/physics/body_desc.h"
#include "platform/physics/physics_material.h"

namespace platform {

/// A body must stay below both speeds (m/s, rad/s) for two seconds to fall asleep.
inline constexpr float kSleepLinearSpeed = 0.1f;
inline constexpr float kSleepAngularSpeed = 0.1f;

/// Broadphase group and mask of a body: decide which kinds of bodies ever meet (see the .cpp).
int CollisionGroup(BodyKind kind, bool trigger);
int CollisionMask(BodyKind kind, bool trigger);

class PhysicsBody {
  public:
    /// desc must already be checked (finite values, positive mass, valid enums).
    PhysicsBody(BodyId id, const BodyDesc& desc);
    ~PhysicsBody();
    PhysicsBody(const PhysicsBody&) = delete;
    PhysicsBody& operator=(const PhysicsBody&) = delete;

    /// The body behind a Bullet object, or nullptr for objects this facility did not create.
    static const PhysicsBody* From(const btCollisionObject* object);
    /// Made by this facility; then its user index is the body's id.
    static bool IsOurs(const btCollisionObject& object) { return object.getUserIndex2() == kTag; }
    static BodyId IdOf(const btCollisionObject& object) {
        return static_cast<BodyId>(object.getUserIndex());
    }
    /// Notes on the Bullet object, where the event collector finds it next to the id, whether
    /// the body is awake as a step begins: Bullet looks at a pair's contact in a step only
    /// while one of its bodies is.
    void NoteStepStart() { rigid_->setUserIndex3(rigid_->isActive() ? 1 : 0); }
    static bool AwakeAtStepStart(const btCollisionObject& object) {
        return object.getUserIndex3() != 0;
    }

    BodyId Id() const { return id_; }
    btRigidBody& Rigid() { return *rigid_; }
    const btRigidBody& Rigid() const { return *rigid_; }

    BodyKind Kind() const { return kind_; }
    bool IsTrigger() const { return trigger_; }
    float Mass() const { return mass_; }
    const PhysicsMaterial& Material() const { return material_; }
    float Drag() const { return drag_; }
    bool FreezeRotation() const { return freezeRotation_; }
    CollisionDetection Detection() const { return detection_; }
    glm::vec3 HalfExtents() const { return halfExtents_; }
    bool IsDynamic() const { return kind_ == BodyKind::Dynamic; }

    // Bullet only takes these while the body is out of the world.
    void SetKind(BodyKind kind);
    void SetTrigger(bool trigger);
    void SetHalfExtents(glm::vec3 halfExtents);

    // Safe at any time.
    void SetMass(float mass);
    void SetMaterial(const PhysicsMaterial& material) { material_ = material; }
    void SetDrag(float drag) { drag_ = drag; }
    void SetFreezeRotation(bool freeze);
    void SetDetection(CollisionDetection detection);

    int Group() const { return CollisionGroup(kind_, trigger_); }
    int Mask() const { return CollisionMask(kind_, trigger_); }

    /// Dynamic bodies only: back to active, restarting the sleep timer.
    void Wake();
    /// Still and asleep where it stands.
    void Sleep();
    bool IsSleeping() const;
    /// v *= 1 / (1 + drag * dt), the linear drag of one step.
    void ApplyDrag(float dt);

    void* user = nullptr;
    bool inSimulation = true;
    /// Code set the pose since the last step, so the step's moved bodies must name it.
    bool placed = false;

  private:
    // Marks Bullet objects made here, so that a stray object's user pointer is never misread.
    static constexpr int kTag = 0x43554245;

    void ApplyMass();
    void ApplyFlags();
    void ApplyActivation();
    void ApplyDetection();

    BodyId id_;
    BodyKind kind_;
    bool trigger_;
    float mass_;
    PhysicsMaterial material_;
    float drag_;
    bool freezeRotation_;
    CollisionDetection detection_;
    glm::vec3 halfExtents_;
    // The shape must outlive the rigid body that points at it: declared first, destroyed last.
    std::unique_ptr<btBoxShape> shape_;
    std::unique_ptr<btRigidBody> rigid_;
};

}  // namespace platform
