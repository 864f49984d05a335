#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

class GameObject;

/// Euler angles in degrees, applied about z, then x, then y; each reported in [0, 360).
glm::quat QuatFromEuler(glm::vec3 degrees);
glm::vec3 EulerFromQuat(glm::quat rotation);

/// Position, rotation and scale of an object, local to its parent. Setters mark the object
/// and everything under it as moved, so that physics bodies follow code that moves them.
///
/// The world values are worked out when first asked for and kept until this transform or one
/// above it changes; each is computed exactly as it would be afresh, so a kept value has the
/// same bits as a new one.
class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    glm::vec3 Position() const;  ///< world position
    void SetPosition(glm::vec3 world);
    glm::quat Rotation() const;  ///< world rotation
    void SetRotation(glm::quat world);
    glm::vec3 EulerAngles() const { return EulerFromQuat(Rotation()); }
    void SetEulerAngles(glm::vec3 degrees) { SetRotation(QuatFromEuler(degrees)); }

    glm::vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(glm::vec3 p);
    glm::quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(glm::quat q);
    glm::vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(glm::vec3 s);
    void SetLocalScale(float s) { SetLocalScale(glm::vec3(s)); }
    glm::vec3 LossyScale() const;

    glm::mat4 LocalToWorld() const { return World(); }

    Transform* Parent() const { return parent_; }
    /// Re-parents, keeping the world position and rotation.
    void SetParent(Transform* parent);
    const std::vector<Transform*>& Children() const { return children_; }
    GameObject& Owner() const { return owner_; }

    /// Set when code moved or scaled the object since physics last read it.
    bool Moved() const { return moved_; }
    bool Scaled() const { return scaled_; }
    void ClearMoved() { moved_ = scaled_ = false; }
    /// Physics writes the simulated pose back without marking the object as moved by code.
    void SetWorldPoseFromPhysics(glm::vec3 position, glm::quat rotation);

  private:
    // Which world values are kept (bits of cached_).
    enum : uint8_t { kMatrix = 1, kInverse = 2, kPosition = 4, kRotation = 8, kScale = 16 };

    const glm::mat4& World() const;
    const glm::mat4& WorldInverse() const;
    /// Code changed this transform: it and everything under it moved, their world values go.
    void MarkMoved(bool scaled);
    glm::vec3 LocalFromWorld(glm::vec3 world) const;
    glm::quat LocalFromWorld(glm::quat world) const;

    GameObject& owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    bool moved_ = true;
    bool scaled_ = true;
    mutable uint8_t cached_ = 0;
    mutable glm::mat4 world_{1.0f};
    mutable glm::mat4 worldInverse_{1.0f};
    mutable glm::vec3 position_{0.0f};
    mutable glm::quat rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::vec3 lossyScale_{1.0f};
};

}  // namespace platform
