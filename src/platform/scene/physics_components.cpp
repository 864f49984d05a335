/*
 * Connects colliders and rigidbodies to bodies in the scene's physics world. BoxCollider owns the
 * body: it makes one when first enabled, takes it out of the simulation when disabled and removes
 * it when destroyed. Rigidbody holds settings that CreateBody reads, and once a body exists it
 * reaches it through the collider on the same object. Both find each other by looking through the
 * object's components on each call, so neither keeps a pointer to the other.
 */
#include "platform/scene/physics_components.h"

#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace platform {

glm::vec3 BoxCollider::HalfExtents() const {
    // The absolute value keeps a mirrored object's box positive: size 2 at scale -3 gives a half
    // extent of 3.
    return glm::abs(size * transform().LossyScale()) * 0.5f;
}

glm::vec3 BoxCollider::BodyPositionFromTransform() const {
    const Transform& t = transform();
    // The centre is scaled, then rotated: an unrotated object at (5, 0, 0) with scale 2 and centre
    // (0, 1, 0) has its body at (5, 2, 0). Scene::StepPhysics undoes this same offset when it
    // moves the object after the body, so the two must change together.
    return t.Position() + t.Rotation() * (center * t.LossyScale());
}

Rigidbody* BoxCollider::AttachedRigidbody() const {
    return gameObject().GetComponent<Rigidbody>();
}

bool BoxCollider::InSimulation() const {
    return body_ != 0 && scene().Physics().IsInSimulation(body_);
}

void BoxCollider::SetMaterial(const PhysicsMaterial& m) {
    material_ = m;
    if (body_) scene().Physics().SetMaterial(body_, m);
}

// The kind is chosen from what is on the object now, so a Rigidbody should be added before the
// collider is first enabled. `mass` is a plain field that is read only here.
void BoxCollider::CreateBody() {
    BodyDesc d;
    d.position = BodyPositionFromTransform();
    d.rotation = transform().Rotation();
    d.halfExtents = HalfExtents();
    d.isTrigger = isTrigger;
    d.material = material_;
    // Lets the scene get from a body in a contact or a moved pose back to its collider.
    d.user = this;
    if (Rigidbody* rb = AttachedRigidbody()) {
        d.kind = rb->kinematic_ ? BodyKind::Kinematic : BodyKind::Dynamic;
        d.mass = rb->mass;
        d.drag = rb->drag_;
        d.freezeRotation = rb->freezeRotation_;
        d.detection = rb->detection_;
    } else {
        d.kind = BodyKind::Static;
    }
    body_ = scene().Physics().AddBody(d);
    scene().RegisterCollider(this);
}

void BoxCollider::OnEnable() {
    // The body is made and registered once; later enables reuse it.
    if (!body_) {
        CreateBody();
        return;
    }
    PhysicsWorld& w = scene().Physics();
    // The object may have moved or been scaled while its body was out, and StepPhysics skips such
    // bodies, so pose and size are brought up to date before it returns.
    w.SetPose(body_, BodyPositionFromTransform(), transform().Rotation());
    w.SetHalfExtents(body_, HalfExtents());
    w.SetInSimulation(body_, true);
}

void BoxCollider::OnDisable() {
    if (body_) scene().Physics().SetInSimulation(body_, false);
}

BoxCollider::~BoxCollider() {
    if (body_ && Scene::HasCurrent()) {
        // Taken off the scene's list so that StepPhysics and WatchLandings do not follow a
        // dangling pointer.
        scene().UnregisterCollider(this);
        scene().Physics().RemoveBody(body_);
    }
}

BoxCollider* Rigidbody::Collider() const {
    return gameObject().GetComponent<BoxCollider>();
}

bool Rigidbody::HasBody() const {
    BoxCollider* c = Collider();
    // False until the collider is first enabled, but still true while it is disabled, since the
    // body is kept.
    return c && c->Body() != 0;
}

void Rigidbody::Awake() {}

void Rigidbody::SetKinematic(bool k) {
    // Stored even without a body, as CreateBody reads it later; the setters below work the same
    // way.
    kinematic_ = k;
    if (HasBody())
        scene().Physics().SetKind(Collider()->Body(), k ? BodyKind::Kinematic : BodyKind::Dynamic);
}

void Rigidbody::SetFreezeRotation(bool f) {
    freezeRotation_ = f;
    if (HasBody()) scene().Physics().SetFreezeRotation(Collider()->Body(), f);
}

void Rigidbody::SetDrag(float d) {
    drag_ = d;
    if (HasBody()) scene().Physics().SetDrag(Collider()->Body(), d);
}

void Rigidbody::SetDetection(CollisionDetection d) {
    detection_ = d;
    if (HasBody()) scene().Physics().SetCollisionDetection(Collider()->Body(), d);
}

glm::vec3 Rigidbody::Velocity() const {
    return HasBody() ? scene().Physics().Velocity(Collider()->Body()) : glm::vec3(0.0f);
}

void Rigidbody::SetVelocity(glm::vec3 v) {
    // Unlike the settings above, a velocity given before the body exists is dropped, not
    // remembered.
    if (HasBody()) scene().Physics().SetVelocity(Collider()->Body(), v);
}

void Rigidbody::Sleep() {
    if (HasBody()) scene().Physics().Sleep(Collider()->Body());
}

bool Rigidbody::TouchesSolid(float margin) const {
    if (!HasBody()) return false;
    const BoxCollider& collider = *Collider();
    PhysicsWorld& world = scene().Physics();
    // The box grows by the margin on each side: a half extent of 0.5 with margin 0.1 is tested as
    // 0.6. The query can find the body itself, so its own id is passed over.
    for (BodyId id :
         world.OverlapBox(collider.BodyPositionFromTransform(),
                          collider.HalfExtents() + glm::vec3(margin), transform().Rotation()))
        if (id != collider.Body() && !world.IsTrigger(id)) return true;
    return false;
}

bool Rigidbody::IsSleeping() const {
    return HasBody() && scene().Physics().IsSleeping(Collider()->Body());
}

glm::vec3 Rigidbody::AngularVelocity() const {
    return HasBody() ? scene().Physics().AngularVelocity(Collider()->Body()) : glm::vec3(0.0f);
}

void Rigidbody::SetAngularVelocity(glm::vec3 v) {
    if (HasBody()) scene().Physics().SetAngularVelocity(Collider()->Body(), v);
}

void Rigidbody::AddImpulse(glm::vec3 impulse) {
    if (HasBody()) scene().Physics().AddImpulse(Collider()->Body(), impulse);
}

void Rigidbody::AddForce(glm::vec3 force) {
    if (HasBody()) scene().Physics().AddForce(Collider()->Body(), force);
}

void Rigidbody::AddForceAtPosition(glm::vec3 force, glm::vec3 worldPoint) {
    if (HasBody()) scene().Physics().AddForceAtPosition(Collider()->Body(), force, worldPoint);
}

}  // namespace platform
