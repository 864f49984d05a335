#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <btBulletDynamicsCommon.h>

#include "platform/log/log.h"
#include "platform/physics/internal/bullet_convert.h"
#include "platform/physics/internal/bullet_world.h"
#include "platform/physics/internal/contact_material.h"
#include "platform/physics/internal/physics_body.h"
#include "platform/physics/internal/physics_event_collector.h"
#include "platform/physics/internal/physics_input.h"

namespace platform {
namespace {

bool IsKnown(BodyKind kind) {
    return kind == BodyKind::Static || kind == BodyKind::Dynamic || kind == BodyKind::Kinematic;
}

bool IsKnown(CollisionDetection detection) {
    return detection == CollisionDetection::Discrete || detection == CollisionDetection::Continuous;
}

// Every damaged field is logged and replaced, so a body is always created.
BodyDesc CheckedDesc(const BodyDesc& in) {
    BodyDesc d = in;
    d.position = CheckedVector(in.position, "body position").value_or(glm::vec3(0.0f));
    d.rotation = CheckedRotation(in.rotation, "body rotation").value_or(glm::quat(1, 0, 0, 0));
    d.halfExtents = SanitizedHalfExtents(in.halfExtents);
    if (!IsKnown(in.kind)) {
        Log::Warning("Physics: unknown body kind; using Dynamic");
        d.kind = BodyKind::Dynamic;
    }
    // Static and kinematic bodies ignore their mass, so scenes often leave it at 0.
    if (d.kind == BodyKind::Dynamic) {
        d.mass = CheckedMass(in.mass).value_or(1.0f);
    } else if (!(std::isfinite(in.mass) && in.mass > 0.0f)) {
        d.mass = 1.0f;
    }
    d.material = SanitizedMaterial(in.material);
    d.drag = SanitizedDrag(in.drag);
    if (!IsKnown(in.detection)) {
        Log::Warning("Physics: unknown collision detection mode; using Discrete");
        d.detection = CollisionDetection::Discrete;
    }
    return d;
}

// Collects the bodies a query box overlaps (distance <= 0: touching counts, nearly does not).
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
    explicit OverlapCollector(const btCollisionObject* query) : query(query) {}

    bool needsCollision(btBroadphaseProxy*) const override { return true; }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        if (point.getDistance() > 0.0f) return 0;
        const btCollisionObject* other =
            a->getCollisionObject() == query ? b->getCollisionObject() : a->getCollisionObject();
        if (const PhysicsBody* body = PhysicsBody::From(other)) ids.push_back(body->Id());
        return 0;
    }

    const btCollisionObject* query;
    std::vector<BodyId> ids;
};

}  // namespace

struct PhysicsWorld::Impl {
    ~Impl() {
        // Bullet's world touches its objects when it is destroyed: take them out first.
        for (PhysicsBody* body : simulated) world->removeRigidBody(&body->Rigid());
    }

    PhysicsBody* Get(BodyId id) const { return id < bodies.size() ? bodies[id].get() : nullptr; }

    PhysicsBody* Find(BodyId id, const char* operation) const {
        if (PhysicsBody* body = Get(id)) return body;
        Log::Warning(std::string("Physics: ") + operation + " on unknown body " +
                     std::to_string(id));
        return nullptr;
    }

    /// Find, for operations that change a body (and may wake it or others).
    PhysicsBody* Modify(BodyId id, const char* operation) {
        codeChangedBodies = true;
        return Find(id, operation);
    }

    // Where the body is, or belongs, in `simulated`.
    std::vector<PhysicsBody*>::iterator SimulatedSlot(const PhysicsBody& body) {
        return std::lower_bound(simulated.begin(), simulated.end(), body.Id(),
                                [](const PhysicsBody* b, BodyId id) { return b->Id() < id; });
    }

    void AddToWorld(PhysicsBody& body) {
        world->addRigidBody(&body.Rigid(), body.Group(), body.Mask());
    }

    void RemoveFromWorld(PhysicsBody& body) {
        WakeTouching(body);
        world->removeRigidBody(&body.Rigid());
    }

    void Enter(PhysicsBody& body) {
        body.inSimulation = true;
        simulated.insert(SimulatedSlot(body), &body);
    }

    void Leave(PhysicsBody& body) {
        RemoveFromWorld(body);
        events.Forget(body.Id());
        body.inSimulation = false;
        simulated.erase(SimulatedSlot(body));
    }

    /// Runs a change Bullet only takes while the body is out of the world.
    template <class Change>
    void Readd(PhysicsBody& body, Change&& change) {
        if (body.inSimulation) RemoveFromWorld(body);
        change();
        if (body.inSimulation) AddToWorld(body);
        body.Wake();
    }

    /// Bodies asleep on this one would hang in the air when it moves, shrinks or leaves.
    void WakeTouching(PhysicsBody& body) {
        if (!body.inSimulation) return;
        const btCollisionObject* self = &body.Rigid();
        for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
            btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
            const btCollisionObject* a = m->getBody0();
            const btCollisionObject* b = m->getBody1();
            if (a == self) const_cast<btCollisionObject*>(b)->activate();
            if (b == self) const_cast<btCollisionObject*>(a)->activate();
        }
    }

    void RefreshBounds(PhysicsBody& body) {
        if (body.inSimulation) world->updateSingleAabb(&body.Rigid());
    }

    // Destroyed in reverse order: the bodies (already out of the world), then Bullet's world.
    BulletWorld bullet;
    btDiscreteDynamicsWorld* world = bullet.world.get();
    btCollisionDispatcher* dispatcher = bullet.dispatcher.get();
    // Indexed by id. Ids are never reused, so a removed body leaves an empty slot: a pointer per
    // body ever made, for lookups that hash nothing. Slot 0 stays empty: id 0 is "no body".
    std::vector<std::unique_ptr<PhysicsBody>> bodies = std::vector<std::unique_ptr<PhysicsBody>>(1);
    size_t liveBodies = 0;
    std::vector<PhysicsBody*> simulated;  // the bodies in the simulation, by id
    std::vector<BodyPose> moved;
    PhysicsEventCollector events;
    bool codeChangedBodies = false;  // since the last step
    bool awakeAfterStep = true;      // a dynamic body was awake when the last step ended
};

PhysicsWorld::PhysicsWorld(glm::vec3 gravity) : impl_(std::make_unique<Impl>()) {
    InstallContactMaterials();
    SetGravity(gravity);
}

PhysicsWorld::~PhysicsWorld() = default;

BodyId PhysicsWorld::AddBody(const BodyDesc& desc) {
    impl_->codeChangedBodies = true;
    const auto id = static_cast<BodyId>(impl_->bodies.size());
    auto body = std::make_unique<PhysicsBody>(id, CheckedDesc(desc));
    impl_->AddToWorld(*body);
    impl_->simulated.push_back(body.get());  // the newest id comes last
    impl_->bodies.push_back(std::move(body));
    ++impl_->liveBodies;
    return id;
}

void PhysicsWorld::RemoveBody(BodyId id) {
    PhysicsBody* body = impl_->Modify(id, "RemoveBody");
    if (!body) return;
    if (body->inSimulation) impl_->Leave(*body);
    std::erase_if(impl_->moved, [id](const BodyPose& p) { return p.id == id; });
    impl_->bodies[id].reset();
    --impl_->liveBodies;
}

void PhysicsWorld::SetInSimulation(BodyId id, bool inSimulation) {
    PhysicsBody* body = impl_->Modify(id, "SetInSimulation");
    if (!body || body->inSimulation == inSimulation) return;
    if (!inSimulation) {
        impl_->Leave(*body);
        return;
    }
    impl_->Enter(*body);
    btRigidBody& rigid = body->Rigid();
    rigid.clearForces();
    // A kinematic body moved while away arrives there; it did not travel.
    if (body->Kind() == BodyKind::Kinematic) {
        rigid.setInterpolationWorldTransform(rigid.getWorldTransform());
    }
    impl_->AddToWorld(*body);
    body->Wake();
}

bool PhysicsWorld::IsInSimulation(BodyId id) const {
    const PhysicsBody* body = impl_->Find(id, "IsInSimulation");
    return body && body->inSimulation;
}

bool PhysicsWorld::Contains(BodyId id) const {
    return impl_->Get(id) != nullptr;
}

void* PhysicsWorld::User(BodyId id) const {
    const PhysicsBody* body = impl_->Find(id, "User");
    return body ? body->user : nullptr;
}

glm::vec3 PhysicsWorld::Position(BodyId id) const {
    const PhysicsBody* body = impl_->Find(id, "Position");
    return body ? ToGlm(body->Rigid().getWorldTransform().getOrigin()) : glm::vec3(0.0f);
}

glm::quat PhysicsWorld::Rotation(BodyId id) const {
    const PhysicsBody* body = impl_->Find(id, "Rotation");
    return body ? ToGlm(body->Rigid().getWorldTransform().getRotation())
                : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

void PhysicsWorld::SetPose(BodyId id, glm::vec3 position, glm::quat rotation) {
    PhysicsBody* body = impl_->Modify(id, "SetPose");
    if (!body) return;
    auto p = CheckedVector(position, "SetPose position");
    auto q = CheckedRotation(rotation, "SetPose rotation");
    if (!p || !q) return;
    const btTransform pose = ToBt(*p, *q);
    btRigidBody& rigid = body->Rigid();
    impl_->WakeTouching(*body);
    if (body->IsDynamic()) {
        rigid.setCenterOfMassTransform(pose);
    } else {
        // Both transforms: Bullet would read the jump as a kinematic velocity otherwise.
        rigid.setWorldTransform(pose);
        rigid.setInterpolationWorldTransform(pose);
    }
    impl_->RefreshBounds(*body);
    body->Wake();
    body->placed = true;
}

void PhysicsWorld::MoveKinematic(BodyId id, glm::vec3 position, glm::quat rotation) {
    PhysicsBody* body = impl_->Modify(id, "MoveKinematic");
    if (!body) return;
    if (body->Kind() != BodyKind::Kinematic) {
        Log::Warning("Physics: MoveKinematic on non-kinematic body " + std::to_string(id) +
                     "; use SetPose");
        return;
    }
    auto p = CheckedVector(position, "MoveKinematic position");
    auto q = CheckedRotation(rotation, "MoveKinematic rotation");
    if (!p || !q) return;
    // Only the world transform: the next step takes the move from the last pose to this one
    // as the body's velocity.
    body->Rigid().setWorldTransform(ToBt(*p, *q));
    impl_->RefreshBounds(*body);
}

glm::vec3 PhysicsWorld::Velocity(BodyId id) const {
    const PhysicsBody* body = impl_->Find(id, "Velocity");
    return body ? ToGlm(body->Rigid().getLinearVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::SetVelocity(BodyId id, glm::vec3 velocity) {
    PhysicsBody* body = impl_->Modify(id, "SetVelocity");
    auto v = CheckedVector(velocity, "velocity");
    if (!body || !v || !body->IsDynamic()) return;
    body->Rigid().setLinearVelocity(ToBt(*v));
    body->Wake();
}

glm::vec3 PhysicsWorld::AngularVelocity(BodyId id) const {
    const PhysicsBody* body = impl_->Find(id, "AngularVelocity");
    return body ? ToGlm(body->Rigid().getAngularVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::SetAngularVelocity(BodyId id, glm::vec3 angularVelocity) {
    PhysicsBody* body = impl_->Modify(id, "SetAngularVelocity");
    auto w = CheckedVector(angularVelocity, "angular velocity");
    if (!body || !w || !body->IsDynamic()) return;
    if (!body->FreezeRotation()) body->Rigid().setAngularVelocity(ToBt(*w));
    body->Wake();
}

void PhysicsWorld::Sleep(BodyId id) {
    PhysicsBody* body = impl_->Modify(id, "Sleep");
    if (body && body->IsDynamic()) body->Sleep();
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
    const PhysicsBody* body = impl_->Find(id, "IsSleeping");
    return body && body->IsSleeping();
}

bool PhysicsWorld::AnyAwake() const {
    // Only a step or code can wake a body; code that touched one counts as waking it.
    return impl_->awakeAfterStep || impl_->codeChangedBodies;
}

void PhysicsWorld::SetKind(BodyId id, BodyKind kind) {
    PhysicsBody* body = impl_->Modify(id, "SetKind");
    if (!body) return;
    if (!IsKnown(kind)) {
        Log::Warning("Physics: SetKind with an unknown kind; ignored");
        return;
    }
    if (body->Kind() == kind) return;
    impl_->Readd(*body, [&] { body->SetKind(kind); });
}

BodyKind PhysicsWorld::Kind(BodyId id) const {
    const PhysicsBody* body = impl_->Find(id, "Kind");
    return body ? body->Kind() : BodyKind::Static;
}

void PhysicsWorld::SetTrigger(BodyId id, bool isTrigger) {
    PhysicsBody* body = impl_->Modify(id, "SetTrigger");
    if (!body || body->IsTrigger() == isTrigger) return;
    impl_->Readd(*body, [&] { body->SetTrigger(isTrigger); });
}

bool PhysicsWorld::IsTrigger(BodyId id) const {
    const PhysicsBody* body = impl_->Find(id, "IsTrigger");
    return body && body->IsTrigger();
}

void PhysicsWorld::SetFreezeRotation(BodyId id, bool freeze) {
    PhysicsBody* body = impl_->Modify(id, "SetFreezeRotation");
    if (!body) return;
    body->SetFreezeRotation(freeze);
    body->Wake();
}

bool PhysicsWorld::FreezeRotation(BodyId id) const {
    const PhysicsBody* body = impl_->Find(id, "FreezeRotation");
    return body && body->FreezeRotation();
}

void PhysicsWorld::SetDrag(BodyId id, float drag) {
    PhysicsBody* body = impl_->Modify(id, "SetDrag");
    if (!body) return;
    body->SetDrag(SanitizedDrag(drag));
    body->Wake();
}

float PhysicsWorld::Drag(BodyId id) const {
    const PhysicsBody* body = impl_->Find(id, "Drag");
    return body ? body->Drag() : 0.0f;
}

void PhysicsWorld::SetMaterial(BodyId id, const PhysicsMaterial& material) {
    PhysicsBody* body = impl_->Modify(id, "SetMaterial");
    if (!body) return;
    body->SetMaterial(SanitizedMaterial(material));
    body->Wake();
}

PhysicsMaterial PhysicsWorld::Material(BodyId id) const {
    const PhysicsBody* body = impl_->Find(id, "Material");
    return body ? body->Material() : PhysicsMaterial{};
}

void PhysicsWorld::SetHalfExtents(BodyId id, glm::vec3 halfExtents) {
    PhysicsBody* body = impl_->Modify(id, "SetHalfExtents");
    if (!body) return;
    const glm::vec3 h = SanitizedHalfExtents(halfExtents);
    impl_->Readd(*body, [&] { body->SetHalfExtents(h); });
}

glm::vec3 PhysicsWorld::HalfExtents(BodyId id) const {
    const PhysicsBody* body = impl_->Find(id, "HalfExtents");
    return body ? body->HalfExtents() : glm::vec3(0.5f);
}

void PhysicsWorld::SetCollisionDetection(BodyId id, CollisionDetection detection) {
    PhysicsBody* body = impl_->Modify(id, "SetCollisionDetection");
    if (!body) return;
    if (!IsKnown(detection)) {
        Log::Warning("Physics: unknown collision detection mode; ignored");
        return;
    }
    body->SetDetection(detection);
    body->Wake();
}

CollisionDetection PhysicsWorld::Detection(BodyId id) const {
    const PhysicsBody* body = impl_->Find(id, "Detection");
    return body ? body->Detection() : CollisionDetection::Discrete;
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
    PhysicsBody* body = impl_->Modify(id, "SetMass");
    auto m = CheckedMass(mass);
    if (!body || !m) return;
    body->SetMass(*m);
    body->Wake();
}

float PhysicsWorld::Mass(BodyId id) const {
    const PhysicsBody* body = impl_->Find(id, "Mass");
    return body ? body->Mass() : 0.0f;
}

void PhysicsWorld::AddImpulse(BodyId id, glm::vec3 impulse) {
    PhysicsBody* body = impl_->Modify(id, "AddImpulse");
    auto j = CheckedVector(impulse, "impulse");
    if (!body || !j || !body->IsDynamic() || !body->inSimulation) return;
    body->Rigid().applyCentralImpulse(ToBt(*j));
    body->Wake();
}

void PhysicsWorld::AddForce(BodyId id, glm::vec3 force) {
    PhysicsBody* body = impl_->Modify(id, "AddForce");
    auto f = CheckedVector(force, "force");
    if (!body || !f || !body->IsDynamic() || !body->inSimulation) return;
    // Bullet clears accumulated forces at the end of every step, so this lasts one step.
    body->Rigid().applyCentralForce(ToBt(*f));
    body->Wake();
}

void PhysicsWorld::AddForceAtPosition(BodyId id, glm::vec3 force, glm::vec3 worldPoint) {
    PhysicsBody* body = impl_->Modify(id, "AddForceAtPosition");
    auto f = CheckedVector(force, "force");
    auto p = CheckedVector(worldPoint, "force position");
    if (!body || !f || !p || !body->IsDynamic() || !body->inSimulation) return;
    btRigidBody& rigid = body->Rigid();
    rigid.applyForce(ToBt(*f), ToBt(*p) - rigid.getCenterOfMassPosition());
    body->Wake();
}

void PhysicsWorld::SetGravity(glm::vec3 gravity) {
    auto g = CheckedVector(gravity, "gravity");
    impl_->world->setGravity(ToBt(g.value_or(glm::vec3(0.0f, -9.81f, 0.0f))));
    impl_->codeChangedBodies = true;
    // Sleeping bodies would not notice the new pull.
    for (auto& body : impl_->bodies)
        if (body) body->Wake();
}

glm::vec3 PhysicsWorld::Gravity() const {
    return ToGlm(impl_->world->getGravity());
}

namespace {

// A box spins at most this fast (rad/s). A strong push far from the centre (a launch) would
// otherwise set a cube whirling at hundreds of turns a second and fling it off the board.
constexpr btScalar kMaxAngularSpeed = 7.0f;

void ClampSpin(btRigidBody& rigid) {
    const btVector3 w = rigid.getAngularVelocity();
    const btScalar speed = w.length();
    if (speed > kMaxAngularSpeed) rigid.setAngularVelocity(w * (kMaxAngularSpeed / speed));
}

// The forces given since the last step act for this one step: they become velocity now, so
// that the spin limit holds before the solver sees the body. Gravity is added by the step.
void ApplyStepForces(btRigidBody& rigid, btScalar dt) {
    const btVector3 force = rigid.getTotalForce();
    const btVector3 torque = rigid.getTotalTorque();
    if (force.isZero() && torque.isZero()) return;
    rigid.clearForces();
    rigid.applyCentralImpulse(force * dt);
    rigid.applyTorqueImpulse(torque * dt);
    ClampSpin(rigid);
}

}  // namespace

void PhysicsWorld::Step(float dt) {
    if (!std::isfinite(dt) || dt <= 0.0f) {
        Log::Warning("Physics: Step with dt " + std::to_string(dt) + "; step skipped");
        impl_->events.Clear();
        return;
    }
    // A sleeping body has no velocity and no forces (giving it either wakes it): only awake
    // ones need drag, forces and the spin limit.
    bool anyAwake = false;
    for (PhysicsBody* body : impl_->simulated) {
        body->NoteStepStart();
        if (!body->Rigid().isActive()) continue;
        anyAwake = true;
        if (!body->IsDynamic()) continue;
        body->ApplyDrag(dt);
        ApplyStepForces(body->Rigid(), dt);
    }
    const bool codeChanged = impl_->codeChangedBodies;
    impl_->codeChangedBodies = false;
    impl_->events.PrepareStep(*impl_->dispatcher, codeChanged);
    // No substeps: the scene already runs its own fixed-step accumulator.
    impl_->world->stepSimulation(dt, 0);
    // Bullet moves awake bodies only; a body code placed is named whatever its state.
    impl_->moved.clear();
    impl_->awakeAfterStep = false;
    for (PhysicsBody* body : impl_->simulated) {
        if (!body->IsDynamic()) continue;
        btRigidBody& rigid = body->Rigid();
        const bool awake = rigid.isActive();
        impl_->awakeAfterStep = impl_->awakeAfterStep || awake;
        if (awake) ClampSpin(rigid);
        if (!awake && !body->placed) continue;
        body->placed = false;
        const btTransform& pose = rigid.getWorldTransform();
        impl_->moved.push_back(
            {body->Id(), body->user, ToGlm(pose.getOrigin()), ToGlm(pose.getRotation())});
    }
    impl_->events.Collect(*impl_->dispatcher, !anyAwake && !codeChanged);
}

const std::vector<BodyPose>& PhysicsWorld::MovedBodies() const {
    return impl_->moved;
}

const std::vector<ContactEvent>& PhysicsWorld::ContactEnters() const {
    return impl_->events.ContactEnters();
}

const std::vector<TriggerEvent>& PhysicsWorld::TriggerEnters() const {
    return impl_->events.TriggerEnters();
}

const std::vector<TriggerEvent>& PhysicsWorld::TriggerStays() const {
    return impl_->events.TriggerStays();
}

std::vector<BodyId> PhysicsWorld::OverlapBox(glm::vec3 center, glm::vec3 halfExtents,
                                             glm::quat rotation) const {
    auto c = CheckedVector(center, "OverlapBox centre");
    auto q = CheckedRotation(rotation, "OverlapBox rotation");
    if (!c || !q) return {};
    btBoxShape shape(ToBt(SanitizedHalfExtents(halfExtents)));
    btCollisionObject query;
    query.setCollisionShape(&shape);
    query.setWorldTransform(ToBt(*c, *q));
    OverlapCollector collector(&query);
    impl_->world->contactTest(&query, collector);
    std::vector<BodyId>& ids = collector.ids;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

size_t PhysicsWorld::BodyCount() const {
    return impl_->liveBodies;
}

std::vector<BodyId> PhysicsWorld::BodiesInSimulation() const {
    std::vector<BodyId> ids;
    ids.reserve(impl_->simulated.size());
    for (const PhysicsBody* body : impl_->simulated) ids.push_back(body->Id());
    return ids;
}

}  // namespace platform
