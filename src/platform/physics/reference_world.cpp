/*
 * Keeps a second set of box bodies, straight on Bullet, matched to a PhysicsWorld's. Recorded
 * settings come in through Sync, which compares them with what each copy last had and changes
 * Bullet only where they differ; Frame then advances the world, and positions are read directly
 * from the rigid bodies. The copies sit in one vector sorted by source id, which lookups and
 * inserts rely on. Each copy is also its rigid body's user pointer, which is how the material
 * callbacks reach its settings during a step.
 */
#include "platform/physics/reference_world.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/internal/bullet_convert.h"
#include "platform/physics/internal/bullet_world.h"
#include "platform/physics/internal/physics_body.h"
#include "platform/physics/physics_world.h"

namespace platform {
namespace {

// Both steps Bullet and converts drag to damping, so the two cannot drift apart.
constexpr btScalar kStep = 0.02f;
// Eight steps cover 0.16 s; Bullet drops whole steps beyond that. A frame of 0.25 s holds 12, runs
// 8 and forgets 4.
constexpr int kMaxStepsPerFrame = 8;

// Must stay at one heap address, since the rigid body's user pointer refers to it.
struct Copy {
    ReferenceBody settings;  // as last applied
    // The shape outlives the body that points at it.
    std::unique_ptr<btBoxShape> shape;
    std::unique_ptr<btRigidBody> rigid;
};

// Valid only for bodies made by CopyOf: the cast trusts the user pointer to be a Copy.
const PhysicsMaterial& MaterialOf(const btCollisionObject* object) {
    return static_cast<const Copy*>(object->getUserPointer())->settings.material;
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
    // Solves (1 - d)^dt = 1 / (1 + drag * dt) for d. With drag 1 a step keeps 1 / 1.02 = 0.980 of
    // the speed; to the 50th power that is 0.372, so d = 0.628. Drag 0 gives 0.
    return 1.0f - std::pow(1.0f / (1.0f + drag * kStep), 1.0f / kStep);
}

// What Bullet only takes while the body is out of the world: shape, mass and flags.
void ApplyShapeAndKind(Copy& c) {
    const ReferenceBody& s = c.settings;
    auto shape = std::make_unique<btBoxShape>(ToBt(s.halfExtents));
    const bool dynamic = s.kind == BodyKind::Dynamic;
    // Zero mass is Bullet's mark for a body that forces cannot move.
    const btScalar mass = dynamic ? s.mass : 0.0f;
    btVector3 inertia(0, 0, 0);
    if (dynamic) shape->calculateLocalInertia(mass, inertia);
    btRigidBody& rigid = *c.rigid;
    // The body must point at the new shape before the next line frees the old one.
    rigid.setCollisionShape(shape.get());
    c.shape = std::move(shape);
    rigid.setMassProps(mass, inertia);
    rigid.updateInertiaTensor();
    // Comes after setMassProps, which sets the static flag itself for zero mass; a kinematic body
    // would otherwise keep it.
    int flags = rigid.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (s.kind == BodyKind::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (s.kind == BodyKind::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    rigid.setCollisionFlags(flags);
    // Forced because plain setActivationState will not leave DISABLE_DEACTIVATION: a body turned
    // from Kinematic to Dynamic could then never sleep.
    rigid.forceActivationState(s.kind == BodyKind::Kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
}

// What Bullet takes at any time.
void ApplyMotionSettings(Copy& c) {
    const ReferenceBody& s = c.settings;
    btRigidBody& rigid = *c.rigid;
    rigid.setDamping(DampingFor(s.drag), 0.0f);
    rigid.setAngularFactor(s.freezeRotation ? 0.0f : 1.0f);
    // A zero angular factor stops new spin but leaves the present one, so that is cleared here.
    if (s.freezeRotation) rigid.setAngularVelocity(btVector3(0, 0, 0));
    // as the engine sweeps: the box's inscribed sphere, once a step moves further than it
    const glm::vec3 h = s.halfExtents;
    // Half extents of 0.5, 0.1 and 0.5 give 0.1. A zero threshold turns Bullet's sweep off.
    const float radius =
        s.detection == CollisionDetection::Continuous ? std::min({h.x, h.y, h.z}) : 0.0f;
    rigid.setCcdMotionThreshold(radius);
    rigid.setCcdSweptSphereRadius(radius);
    rigid.setFriction(s.material.friction);
    rigid.setRestitution(s.material.bounciness);
}

std::unique_ptr<Copy> CopyOf(const ReferenceBody& s) {
    auto c = std::make_unique<Copy>();
    c->settings = s;
    c->shape = std::make_unique<btBoxShape>(ToBt(s.halfExtents));
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, c->shape.get());
    info.m_startWorldTransform = ToBt(s.position, s.rotation);
    info.m_linearSleepingThreshold = kSleepLinearSpeed;
    info.m_angularSleepingThreshold = kSleepAngularSpeed;
    c->rigid = std::make_unique<btRigidBody>(info);
    c->rigid->setUserPointer(c.get());
    ApplyShapeAndKind(*c);
    ApplyMotionSettings(*c);
    if (s.kind == BodyKind::Dynamic) {
        c->rigid->setLinearVelocity(ToBt(s.velocity));
        // ApplyMotionSettings has already cleared a frozen body's spin; the recorded one must not
        // bring it back.
        c->rigid->setAngularVelocity(ToBt(s.freezeRotation ? glm::vec3(0.0f) : s.angularVelocity));
    }
    return c;
}

bool SameShapeAndKind(const ReferenceBody& a, const ReferenceBody& b) {
    return a.kind == b.kind && a.trigger == b.trigger && a.halfExtents == b.halfExtents &&
           a.mass == b.mass;
}

// The combine modes count although Bullet is not given them: the callbacks read them from the
// stored settings, which Change replaces only when a difference is found.
bool SameMotionSettings(const ReferenceBody& a, const ReferenceBody& b) {
    const PhysicsMaterial &ma = a.material, &mb = b.material;
    return a.drag == b.drag && a.freezeRotation == b.freezeRotation && a.detection == b.detection &&
           ma.friction == mb.friction && ma.bounciness == mb.bounciness &&
           ma.frictionCombine == mb.frictionCombine && ma.bounceCombine == mb.bounceCombine;
}

}  // namespace

struct ReferenceWorld::Impl {
    Impl() { world->setGravity(btVector3(0.0f, -9.81f, 0.0f)); }

    // The members are destroyed in reverse order, copies before the world, so the world has to let
    // go of the bodies first.
    ~Impl() {
        for (auto& c : copies) world->removeRigidBody(c->rigid.get());
    }

    // Binary search gives the first id not below the wanted one, hence the equality test: among 2,
    // 5 and 9, looking for 6 lands on 9 and returns null.
    Copy* Find(BodyId source) const {
        auto it = std::lower_bound(copies.begin(), copies.end(), source,
                                   [](const auto& c, BodyId id) { return c->settings.id < id; });
        return it != copies.end() && (*it)->settings.id == source ? it->get() : nullptr;
    }

    // Bullet takes the collision filter here, and also works out the body's gravity force from its
    // mass, so mass and flags must be set beforehand.
    void AddToWorld(Copy& c) {
        const ReferenceBody& s = c.settings;
        world->addRigidBody(c.rigid.get(), CollisionGroup(s.kind, s.trigger),
                            CollisionMask(s.kind, s.trigger));
    }

    void Add(std::unique_ptr<Copy> c) {
        AddToWorld(*c);
        auto at = std::lower_bound(copies.begin(), copies.end(), c->settings.id,
                                   [](const auto& k, BodyId id) { return k->settings.id < id; });
        copies.insert(at, std::move(c));
    }

    void Change(Copy& c, const ReferenceBody& wanted) {
        const bool reshape = !SameShapeAndKind(c.settings, wanted);
        const bool retune = !SameMotionSettings(c.settings, wanted);
        // Leaves an unchanged body alone, so that a Sync does not wake sleepers.
        if (!reshape && !retune) return;
        const ReferenceBody was = c.settings;
        c.settings = wanted;
        // the pose is the copy's own
        c.settings.position = was.position;
        c.settings.rotation = was.rotation;
        if (reshape) {
            world->removeRigidBody(c.rigid.get());
            ApplyShapeAndKind(c);
            AddToWorld(c);
        }
        // Needed after a reshape too, as the sweep radius depends on the half extents.
        ApplyMotionSettings(c);
        c.rigid->activate(true);
    }

    // the engine's own world settings
    BulletWorld bullet;
    btDiscreteDynamicsWorld* world = bullet.world.get();
    std::vector<std::unique_ptr<Copy>> copies;  // by source id
};

ReferenceWorld::ReferenceWorld() : impl_(std::make_unique<Impl>()) {}

ReferenceWorld::~ReferenceWorld() = default;

std::vector<ReferenceBody> ReferenceWorld::Record(const PhysicsWorld& w) {
    std::vector<ReferenceBody> bodies;
    for (BodyId id : w.BodiesInSimulation()) {
        ReferenceBody b;
        b.id = id;
        b.kind = w.Kind(id);
        b.trigger = w.IsTrigger(id);
        b.halfExtents = w.HalfExtents(id);
        b.mass = w.Mass(id);
        b.drag = w.Drag(id);
        b.freezeRotation = w.FreezeRotation(id);
        b.detection = w.Detection(id);
        b.material = w.Material(id);
        b.position = w.Position(id);
        b.rotation = w.Rotation(id);
        b.velocity = w.Velocity(id);
        b.angularVelocity = w.AngularVelocity(id);
        bodies.push_back(b);
    }
    return bodies;
}

// Needs `bodies` sorted by id, as Record returns them, because `recorded` searches by halves.
void ReferenceWorld::Sync(const std::vector<ReferenceBody>& bodies) {
    auto recorded = [&](BodyId id) {
        const auto at =
            std::lower_bound(bodies.begin(), bodies.end(), id,
                             [](const ReferenceBody& b, BodyId wanted) { return b.id < wanted; });
        return at != bodies.end() && at->id == id;
    };
    std::erase_if(impl_->copies, [&](const std::unique_ptr<Copy>& c) {
        if (recorded(c->settings.id)) return false;
        // Has to happen before erase_if destroys the copy, while Bullet still holds its pointer.
        impl_->world->removeRigidBody(c->rigid.get());
        return true;
    });
    for (const ReferenceBody& b : bodies) {
        if (Copy* c = impl_->Find(b.id))
            impl_->Change(*c, b);
        else
            impl_->Add(CopyOf(b));
    }
}

void ReferenceWorld::Frame(float realDelta) {
    // Bullet keeps the material hooks in process-wide variables, which the engine's worlds
    // have set to theirs: ours stand in for the length of the step.
    const auto engineFriction = gCalculateCombinedFrictionCallback;
    const auto engineRestitution = gCalculateCombinedRestitutionCallback;
    gCalculateCombinedFrictionCallback = &Friction;
    gCalculateCombinedRestitutionCallback = &Restitution;
    // Bullet carries the unused remainder over: 0.05 s runs two steps and leaves 0.01 s for the
    // next frame.
    impl_->world->stepSimulation(realDelta, kMaxStepsPerFrame, kStep);
    gCalculateCombinedFrictionCallback = engineFriction;
    gCalculateCombinedRestitutionCallback = engineRestitution;
}

void ReferenceWorld::SetPose(BodyId source, glm::vec3 position, glm::quat rotation) {
    Copy* c = impl_->Find(source);
    if (!c) return;
    const btTransform pose = ToBt(position, rotation);
    if (c->settings.kind == BodyKind::Dynamic) {
        c->rigid->setCenterOfMassTransform(pose);
    } else {
        // Bullet derives a kinematic body's velocity from the gap between these two transforms.
        // Setting both makes the jump a teleport that shoves nothing.
        c->rigid->setWorldTransform(pose);
        c->rigid->setInterpolationWorldTransform(pose);
    }
    // Moves the broadphase bounds at once, since the step refreshes them only for some bodies.
    impl_->world->updateSingleAabb(c->rigid.get());
    c->rigid->activate(true);
}

void ReferenceWorld::SetVelocity(BodyId source, glm::vec3 velocity) {
    Copy* c = impl_->Find(source);
    if (!c || c->settings.kind != BodyKind::Dynamic) return;
    c->rigid->setLinearVelocity(ToBt(velocity));
    c->rigid->activate(true);
}

glm::vec3 ReferenceWorld::Position(BodyId source) const {
    const Copy* c = impl_->Find(source);
    // The pose of the last whole step, without interpolation for the time left over.
    return c ? ToGlm(c->rigid->getWorldTransform().getOrigin()) : glm::vec3(0.0f);
}

size_t ReferenceWorld::BodyCount() const {
    return impl_->copies.size();
}

size_t ReferenceWorld::SleepingCount() const {
    return size_t(std::count_if(impl_->copies.begin(), impl_->copies.end(), [](const auto& c) {
        return c->settings.kind == BodyKind::Dynamic &&
               c->rigid->getActivationState() == ISLAND_SLEEPING;
    }));
}

}  // namespace platform
