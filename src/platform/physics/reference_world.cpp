#include "platform/physics/reference_world.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/internal/bullet_convert.h"
#include "platform/physics/internal/physics_body.h"
#include "platform/physics/physics_world.h"

namespace platform {
namespace {

constexpr btScalar kStep = 0.02f;
constexpr int kMaxStepsPerFrame = 8;

struct Copy {
    BodyId source = 0;
    BodyKind kind = BodyKind::Static;
    PhysicsMaterial material;
    glm::vec3 halfExtents{0.0f};
    // The shape outlives the body that points at it.
    std::unique_ptr<btBoxShape> shape;
    std::unique_ptr<btRigidBody> rigid;
};

const PhysicsMaterial& MaterialOf(const btCollisionObject* object) {
    return static_cast<const Copy*>(object->getUserPointer())->material;
}

btScalar Friction(const btCollisionObject* a, const btCollisionObject* b) {
    return CombinedFriction(MaterialOf(a), MaterialOf(b));
}

btScalar Restitution(const btCollisionObject* a, const btCollisionObject* b) {
    return CombinedBounciness(MaterialOf(a), MaterialOf(b));
}

// The engine slows a body by v *= 1 / (1 + drag * dt) each step; Bullet's damping d does
// v *= (1 - d)^dt. Equal for the scene's step.
btScalar DampingFor(float drag) {
    return 1.0f - std::pow(1.0f / (1.0f + drag * kStep), 1.0f / kStep);
}

void SetShape(Copy& c, glm::vec3 halfExtents) {
    c.halfExtents = halfExtents;
    auto shape = std::make_unique<btBoxShape>(ToBt(halfExtents));
    const btScalar mass = c.kind == BodyKind::Dynamic ? c.rigid->getMass() : 0.0f;
    btVector3 inertia(0, 0, 0);
    if (mass > 0.0f) shape->calculateLocalInertia(mass, inertia);
    c.rigid->setCollisionShape(shape.get());
    c.rigid->setMassProps(mass, inertia);
    c.rigid->updateInertiaTensor();
    c.shape = std::move(shape);
}

std::unique_ptr<Copy> CopyOf(const PhysicsWorld& w, BodyId id) {
    auto c = std::make_unique<Copy>();
    c->source = id;
    c->kind = w.Kind(id);
    c->material = w.Material(id);
    c->halfExtents = w.HalfExtents(id);
    c->shape = std::make_unique<btBoxShape>(ToBt(c->halfExtents));
    const bool dynamic = c->kind == BodyKind::Dynamic;
    const btScalar mass = dynamic ? w.Mass(id) : 0.0f;
    btVector3 inertia(0, 0, 0);
    if (dynamic) c->shape->calculateLocalInertia(mass, inertia);

    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, c->shape.get(), inertia);
    info.m_startWorldTransform = ToBt(w.Position(id), w.Rotation(id));
    info.m_friction = c->material.friction;
    info.m_restitution = c->material.bounciness;
    info.m_linearDamping = DampingFor(w.Drag(id));
    info.m_linearSleepingThreshold = kSleepLinearSpeed;
    info.m_angularSleepingThreshold = kSleepAngularSpeed;
    c->rigid = std::make_unique<btRigidBody>(info);
    btRigidBody& rigid = *c->rigid;
    rigid.setUserPointer(c.get());

    int flags = rigid.getCollisionFlags();
    if (c->kind == BodyKind::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (w.IsTrigger(id)) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    rigid.setCollisionFlags(flags);
    if (c->kind == BodyKind::Kinematic) rigid.setActivationState(DISABLE_DEACTIVATION);
    if (w.FreezeRotation(id)) rigid.setAngularFactor(0.0f);
    if (dynamic) {
        rigid.setLinearVelocity(ToBt(w.Velocity(id)));
        rigid.setAngularVelocity(ToBt(w.AngularVelocity(id)));
    }
    if (w.Detection(id) == CollisionDetection::Continuous) {
        // as the engine sweeps: the box's inscribed sphere, once a step moves further than it
        const glm::vec3 h = c->halfExtents;
        const float radius = std::min({h.x, h.y, h.z});
        rigid.setCcdMotionThreshold(radius);
        rigid.setCcdSweptSphereRadius(radius);
    }
    return c;
}

}  // namespace

struct ReferenceWorld::Impl {
    explicit Impl(bool forceBoundsUpdate) {
        config = std::make_unique<btDefaultCollisionConfiguration>();
        dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
        broadphase = std::make_unique<btDbvtBroadphase>();
        solver = std::make_unique<btSequentialImpulseConstraintSolver>();
        world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                          solver.get(), config.get());
        world->setGravity(btVector3(0.0f, -9.81f, 0.0f));
        world->setForceUpdateAllAabbs(forceBoundsUpdate);
    }

    ~Impl() {
        for (auto& c : copies) world->removeRigidBody(c->rigid.get());
    }

    Copy* Find(BodyId source) const {
        auto it = std::lower_bound(copies.begin(), copies.end(), source,
                                   [](const auto& c, BodyId id) { return c->source < id; });
        return it != copies.end() && (*it)->source == source ? it->get() : nullptr;
    }

    void Add(std::unique_ptr<Copy> c) {
        const bool trigger =
            c->rigid->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE;
        world->addRigidBody(c->rigid.get(), CollisionGroup(c->kind, trigger),
                            CollisionMask(c->kind, trigger));
        auto at = std::lower_bound(copies.begin(), copies.end(), c->source,
                                   [](const auto& k, BodyId id) { return k->source < id; });
        copies.insert(at, std::move(c));
    }

    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::vector<std::unique_ptr<Copy>> copies;  // by source id
};

ReferenceWorld::ReferenceWorld(bool forceBoundsUpdate)
    : impl_(std::make_unique<Impl>(forceBoundsUpdate)) {}

ReferenceWorld::~ReferenceWorld() = default;

void ReferenceWorld::Sync(const PhysicsWorld& source) {
    const std::vector<BodyId> ids = source.BodiesInSimulation();
    std::erase_if(impl_->copies, [&](const std::unique_ptr<Copy>& c) {
        if (std::binary_search(ids.begin(), ids.end(), c->source)) return false;
        impl_->world->removeRigidBody(c->rigid.get());
        return true;
    });
    for (BodyId id : ids) {
        Copy* c = impl_->Find(id);
        if (!c) {
            impl_->Add(CopyOf(source, id));
        } else if (c->halfExtents != source.HalfExtents(id)) {
            // Bullet takes a new shape only while the body is out of the world.
            impl_->world->removeRigidBody(c->rigid.get());
            SetShape(*c, source.HalfExtents(id));
            const bool trigger = source.IsTrigger(id);
            impl_->world->addRigidBody(c->rigid.get(), CollisionGroup(c->kind, trigger),
                                       CollisionMask(c->kind, trigger));
            c->rigid->activate(true);
        }
    }
}

void ReferenceWorld::Frame(float realDelta) {
    // Bullet keeps the material hooks in process-wide variables, which the engine's worlds
    // have set to theirs: ours stand in for the length of the step.
    const auto engineFriction = gCalculateCombinedFrictionCallback;
    const auto engineRestitution = gCalculateCombinedRestitutionCallback;
    gCalculateCombinedFrictionCallback = &Friction;
    gCalculateCombinedRestitutionCallback = &Restitution;
    impl_->world->stepSimulation(realDelta, kMaxStepsPerFrame, kStep);
    gCalculateCombinedFrictionCallback = engineFriction;
    gCalculateCombinedRestitutionCallback = engineRestitution;
}

void ReferenceWorld::SetPose(BodyId source, glm::vec3 position, glm::quat rotation) {
    Copy* c = impl_->Find(source);
    if (!c) return;
    const btTransform pose = ToBt(position, rotation);
    if (c->kind == BodyKind::Dynamic) {
        c->rigid->setCenterOfMassTransform(pose);
    } else {
        c->rigid->setWorldTransform(pose);
        c->rigid->setInterpolationWorldTransform(pose);
    }
    impl_->world->updateSingleAabb(c->rigid.get());
    c->rigid->activate(true);
}

void ReferenceWorld::SetVelocity(BodyId source, glm::vec3 velocity) {
    Copy* c = impl_->Find(source);
    if (!c || c->kind != BodyKind::Dynamic) return;
    c->rigid->setLinearVelocity(ToBt(velocity));
    c->rigid->activate(true);
}

glm::vec3 ReferenceWorld::Position(BodyId source) const {
    const Copy* c = impl_->Find(source);
    return c ? ToGlm(c->rigid->getWorldTransform().getOrigin()) : glm::vec3(0.0f);
}

size_t ReferenceWorld::BodyCount() const {
    return impl_->copies.size();
}

size_t ReferenceWorld::SleepingCount() const {
    return size_t(std::count_if(impl_->copies.begin(), impl_->copies.end(), [](const auto& c) {
        return c->kind == BodyKind::Dynamic && c->rigid->getActivationState() == ISLAND_SLEEPING;
    }));
}

}  // namespace platform
