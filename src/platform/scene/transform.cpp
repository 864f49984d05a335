/*
 * Stores each object's pose relative to its parent and derives the world values on demand by
 * walking up the parents. Each derived value has a bit in cached_, and a set bit means the stored
 * copy still holds. Changes pass through MarkMoved, which clears those bits for the object and its
 * whole subtree, so a write to localPosition_, localRotation_ or localScale_ without it would
 * leave old world values in use.
 */
#include "platform/scene/transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/game_object.h"

namespace platform {
namespace {

float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270.
    if (d < 0.0f) d += 360.0f;
    // fmod of a tiny negative number can round up to exactly 360
    return d >= 360.0f ? 0.0f : d;
}

}  // namespace

glm::quat QuatFromEuler(glm::vec3 degrees) {
    const glm::vec3 r = glm::radians(degrees);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;  // z first, then x, then y
}

glm::vec3 EulerFromQuat(glm::quat q) {
    // Decomposes R = Ry * Rx * Rz. m[c][r] is column-major.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // Rounding can push the element slightly past 1, where asin would return NaN.
    const float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y, z;
    // Near 90 degrees of x the cosine of x vanishes and both atan2 calls below would work on
    // noise; the limit lies at about 89.74 degrees.
    if (std::abs(sinX) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // gimbal lock: fold the whole turn into y
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

const glm::mat4& Transform::World() const {
    if (!(cached_ & kMatrix)) {
        const glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) *
                                glm::mat4_cast(localRotation_) *
                                glm::scale(glm::mat4(1.0f), localScale_);
        world_ = parent_ ? parent_->World() * local : local;
        cached_ |= kMatrix;
    }
    return world_;
}

const glm::mat4& Transform::WorldInverse() const {
    if (!(cached_ & kInverse)) {
        worldInverse_ = glm::inverse(World());
        cached_ |= kInverse;
    }
    return worldInverse_;
}

glm::vec3 Transform::Position() const {
    if (!parent_) return localPosition_;
    if (!(cached_ & kPosition)) {
        position_ = glm::vec3(parent_->World() * glm::vec4(localPosition_, 1.0f));
        cached_ |= kPosition;
    }
    return position_;
}

glm::quat Transform::Rotation() const {
    if (!parent_) return localRotation_;
    if (!(cached_ & kRotation)) {
        rotation_ = parent_->Rotation() * localRotation_;
        cached_ |= kRotation;
    }
    return rotation_;
}

glm::vec3 Transform::LossyScale() const {
    if (!parent_) return localScale_;
    if (!(cached_ & kScale)) {
        // Scales multiply per axis and ignore rotation: a parent at (2, 1, 1) and a child at (3,
        // 1, 1) give (6, 1, 1), however the child is turned.
        lossyScale_ = parent_->LossyScale() * localScale_;
        cached_ |= kScale;
    }
    return lossyScale_;
}

glm::vec3 Transform::LocalFromWorld(glm::vec3 world) const {
    return parent_ ? glm::vec3(parent_->WorldInverse() * glm::vec4(world, 1.0f)) : world;
}

glm::quat Transform::LocalFromWorld(glm::quat world) const {
    return parent_ ? glm::inverse(parent_->Rotation()) * world : world;
}

void Transform::SetPosition(glm::vec3 world) {
    SetLocalPosition(LocalFromWorld(world));
}

void Transform::SetRotation(glm::quat world) {
    SetLocalRotation(LocalFromWorld(world));
}

void Transform::SetLocalPosition(glm::vec3 p) {
    localPosition_ = p;
    MarkMoved(false);
}

void Transform::SetLocalRotation(glm::quat q) {
    localRotation_ = glm::normalize(q);
    MarkMoved(false);
}

void Transform::SetLocalScale(glm::vec3 s) {
    localScale_ = s;
    MarkMoved(true);
}

void Transform::SetParent(Transform* parent) {
    if (parent == parent_) return;
    // The world pose must be read before parent_ changes, as it depends on the old parent. Scale
    // is not carried over: the local scale stays and takes effect under the new parent.
    const glm::vec3 worldPos = Position();
    const glm::quat worldRot = Rotation();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    owner_.ParentChanged();
    SetPosition(worldPos);  // marks this and everything under it moved: their kept values go
    SetRotation(worldRot);
}

void Transform::SetWorldPoseFromPhysics(glm::vec3 position, glm::quat rotation) {
    // As SetPosition and SetRotation would, in one walk down the children.
    const bool moved = moved_, scaled = scaled_;
    localPosition_ = LocalFromWorld(position);
    localRotation_ = glm::normalize(LocalFromWorld(rotation));
    MarkMoved(false);
    // Only this object's flags are put back. Its children stay marked as moved, because their
    // world poses changed with it.
    moved_ = moved;
    scaled_ = scaled;
}

void Transform::MarkMoved(bool scaled) {
    moved_ = true;
    // A scale mark stays through later plain moves until ClearMoved.
    scaled_ = scaled_ || scaled;
    cached_ = 0;
    for (Transform* child : children_) child->MarkMoved(scaled);
}

}  // namespace platform
