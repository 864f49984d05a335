#pragma once

#include "platform/physics/physics_world.h"
#include "platform/scene/component.h"

namespace platform {

/// A box collider: an edge-`size` box (in local units, scaled by the object) around `center`.
/// Without a Rigidbody on the object it is a static body; `isTrigger` makes it a trigger
/// volume. The body enters the physics world when the component is enabled and leaves it
/// when disabled. Set `size`, `center` and `isTrigger` before that: the body is made from them.
class BoxCollider : public Component {
  public:
    glm::vec3 size{1.0f};
    glm::vec3 center{0.0f};
    bool isTrigger = false;

    PhysicsMaterial Material() const { return material_; }
    void SetMaterial(const PhysicsMaterial& m);

    BodyId Body() const { return body_; }
    bool InSimulation() const;
    class Rigidbody* AttachedRigidbody() const;

    /// The body's half extents for the object's current scale.
    glm::vec3 HalfExtents() const;
    glm::vec3 BodyPositionFromTransform() const;

    void OnEnable() override;
    void OnDisable() override;
    ~BoxCollider() override;

  private:
    void CreateBody();
    PhysicsMaterial material_;
    BodyId body_ = 0;
};

/// Makes the object's collider a simulated body. Properties set before the body exists are
/// applied when it is created.
class Rigidbody : public Component {
  public:
    float mass = 1.0f;

    bool IsKinematic() const { return kinematic_; }
    void SetKinematic(bool k);
    bool FreezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool f);
    float Drag() const { return drag_; }
    void SetDrag(float d);
    CollisionDetection Detection() const { return detection_; }
    void SetDetection(CollisionDetection d);

    glm::vec3 Velocity() const;
    void SetVelocity(glm::vec3 v);
    /// At rest where it stands until something touches it (dynamic bodies only).
    void Sleep();
    bool IsSleeping() const;
    /// Something solid (not a trigger) lies within `margin` of the body: it has something to
    /// rest on or lean against.
    bool TouchesSolid(float margin) const;
    glm::vec3 AngularVelocity() const;
    void SetAngularVelocity(glm::vec3 v);
    void AddImpulse(glm::vec3 impulse);
    /// Acts for one physics step.
    void AddForce(glm::vec3 force);
    /// Acts for one physics step at a world point.
    void AddForceAtPosition(glm::vec3 force, glm::vec3 worldPoint);

    void Awake() override;

  private:
    friend class BoxCollider;
    BoxCollider* Collider() const;
    bool HasBody() const;
    bool kinematic_ = false;
    bool freezeRotation_ = false;
    float drag_ = 0.0f;
    CollisionDetection detection_ = CollisionDetection::Discrete;
};

}  // namespace platform
