#include "platform/physics/internal/physics_body.h"

#include <algorithm>

#include "platform/physics/internal/bullet_convert.h"

namespace platform {
namespace {

// Who meets whom. Static and kinematic bodies only meet dynamic bodies (and kinematic ones
// triggers); triggers meet dynamic and kinematic bodies but never static ones or each other.
constexpr int kDynamicGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
constexpr int kKinematicGroup = btBroadphaseProxy::KinematicFilter;
constexpr int kTriggerGroup = btBroadphaseProxy::SensorTrigger;

constexpr int kFlagsWeSet = btCollisionObject::CF_STATIC_OBJECT |
                            btCollisionObject::CF_KINEMATIC_OBJECT |
                            btCollisionObject::CF_NO_CONTACT_RESPONSE;

}  // namespace

PhysicsBody::PhysicsBody(BodyId id, const BodyDesc& desc)
    : user(desc.user),
      id_(id),
      kind_(desc.kind),
      trigger_(desc.isTrigger),
      mass_(desc.mass),
      material_(desc.material),
      drag_(desc.drag),
      freezeRotation_(desc.freezeRotation),
      detection_(desc.detection),
      halfExtents_(desc.halfExtents),
      shape_(new btBoxShape(ToBt(desc.halfExtents))) {
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, shape_.get());
    info.m_startWorldTransform = ToBt(desc.position, desc.rotation);
    rigid_.reset(new btRigidBody(info));
    rigid_->setUserPointer(this);
    rigid_->setUserIndex(static_cast<int>(id));
    rigid_->setUserIndex2(kTag);
    rigid_->setUserIndex3(1);  // a new body is awake
    // Bullet's defaults (0.8 m/s, 1 rad/s) put a slowly sliding cube to sleep mid-slide; ours
    // let it come to a visible stop first.
    rigid_->setSleepingThresholds(kSleepLinearSpeed, kSleepAngularSpeed);
    ApplyMass();
    ApplyFlags();
    ApplyActivation();
    SetFreezeRotation(freezeRotation_);
    ApplyDetection();
}

PhysicsBody::~PhysicsBody() = default;

const PhysicsBody* PhysicsBody::From(const btCollisionObject* object) {
    if (!object || !IsOurs(*object)) return nullptr;
    return static_cast<const PhysicsBody*>(object->getUserPointer());
}

void PhysicsBody::SetKind(BodyKind kind) {
    kind_ = kind;
    ApplyMass();
    ApplyFlags();
    ApplyActivation();
}

void PhysicsBody::SetTrigger(bool trigger) {
    trigger_ = trigger;
    ApplyFlags();
}

void PhysicsBody::SetHalfExtents(glm::vec3 halfExtents) {
    halfExtents_ = halfExtents;
    auto shape = std::make_unique<btBoxShape>(ToBt(halfExtents));
    rigid_->setCollisionShape(shape.get());
    shape_ = std::move(shape);
    ApplyMass();
    ApplyDetection();
}

void PhysicsBody::SetMass(float mass) {
    mass_ = mass;
    // Static and kinematic bodies keep the mass for the day they turn dynamic.
    if (IsDynamic()) ApplyMass();
}

void PhysicsBody::SetFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    rigid_->setAngularFactor(freeze ? 0.0f : 1.0f);
    if (freeze) rigid_->setAngularVelocity(btVector3(0, 0, 0));
}

void PhysicsBody::SetDetection(CollisionDetection detection) {
    detection_ = detection;
    ApplyDetection();
}

int CollisionGroup(BodyKind kind, bool trigger) {
    if (trigger) return kTriggerGroup;
    switch (kind) {
        case BodyKind::Static:
            return kStaticGroup;
        case BodyKind::Kinematic:
            return kKinematicGroup;
        case BodyKind::Dynamic:
        default:
            return kDynamicGroup;
    }
}

int CollisionMask(BodyKind kind, bool trigger) {
    if (trigger) return kDynamicGroup | kKinematicGroup;
    switch (kind) {
        case BodyKind::Static:
            return kDynamicGroup;
        case BodyKind::Kinematic:
            return kDynamicGroup | kTriggerGroup;
        case BodyKind::Dynamic:
        default:
            return btBroadphaseProxy::AllFilter;
    }
}

void PhysicsBody::Wake() {
    if (IsDynamic()) rigid_->activate(true);
}

void PhysicsBody::Sleep() {
    const btVector3 zero(0, 0, 0);
    rigid_->setLinearVelocity(zero);
    rigid_->setAngularVelocity(zero);
    rigid_->clearForces();
    rigid_->forceActivationState(ISLAND_SLEEPING);
}

bool PhysicsBody::IsSleeping() const {
    return IsDynamic() && rigid_->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsBody::ApplyDrag(float dt) {
    if (!IsDynamic() || drag_ <= 0.0f) return;
    rigid_->setLinearVelocity(rigid_->getLinearVelocity() * (1.0f / (1.0f + drag_ * dt)));
}

void PhysicsBody::ApplyMass() {
    btVector3 inertia(0, 0, 0);
    const float mass = IsDynamic() ? mass_ : 0.0f;
    if (IsDynamic()) shape_->calculateLocalInertia(mass, inertia);
    // setMassProps(0) marks the body static; ApplyFlags runs after it and puts the right flags.
    rigid_->setMassProps(mass, inertia);
    rigid_->updateInertiaTensor();
}

void PhysicsBody::ApplyFlags() {
    int flags = rigid_->getCollisionFlags() & ~kFlagsWeSet;
    if (kind_ == BodyKind::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (kind_ == BodyKind::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (trigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    rigid_->setCollisionFlags(flags);
}

void PhysicsBody::ApplyActivation() {
    const btVector3 zero(0, 0, 0);
    switch (kind_) {
        case BodyKind::Dynamic:
            rigid_->forceActivationState(ACTIVE_TAG);
            rigid_->activate(true);
            break;
        case BodyKind::Kinematic:
            // Bullet derives a kinematic body's velocity from its moves between steps, and
            // only for bodies that never sleep.
            rigid_->forceActivationState(DISABLE_DEACTIVATION);
            rigid_->setInterpolationWorldTransform(rigid_->getWorldTransform());
            rigid_->setLinearVelocity(zero);
            rigid_->setAngularVelocity(zero);
            break;
        case BodyKind::Static:
            rigid_->forceActivationState(ACTIVE_TAG);  // the world puts it to sleep on adding
            rigid_->setLinearVelocity(zero);
            rigid_->setAngularVelocity(zero);
            break;
    }
}

void PhysicsBody::ApplyDetection() {
    if (detection_ == CollisionDetection::Continuous) {
        // The sweep uses the box's inscribed sphere, and kicks in once a step moves the body
        // further than that radius, the distance at which plain overlap tests start to miss.
        const float radius = std::min({halfExtents_.x, halfExtents_.y, halfExtents_.z});
        rigid_->setCcdMotionThreshold(radius);
        rigid_->setCcdSweptSphereRadius(radius);
    } else {
        rigid_->setCcdMotionThreshold(0.0f);
        rigid_->setCcdSweptSphereRadius(0.0f);
    }
}

}  // namespace platform
