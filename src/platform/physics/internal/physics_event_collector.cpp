#include "platform/physics/internal/physics_event_collector.h"

#include <algorithm>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/internal/bullet_convert.h"
#include "platform/physics/internal/physics_body.h"

namespace platform {
namespace {

// Bullet keeps contact points up to about 2 cm apart in a manifold, so that a resting contact
// survives small jitter. Only points this close count as touching: a box bouncing off the
// ground leaves the touch well before its points are dropped.
constexpr float kTouchDistance = 0.01f;

bool IsTouchingPoint(const btManifoldPoint& point) {
    return point.getDistance() <= kTouchDistance;
}

bool IsTouching(const btPersistentManifold& manifold) {
    for (int i = 0; i < manifold.getNumContacts(); ++i) {
        if (IsTouchingPoint(manifold.getContactPoint(i))) return true;
    }
    return false;
}

glm::vec3 TouchCentre(const btPersistentManifold& manifold) {
    btVector3 sum(0, 0, 0);
    int count = 0;
    for (int i = 0; i < manifold.getNumContacts(); ++i) {
        const btManifoldPoint& p = manifold.getContactPoint(i);
        if (!IsTouchingPoint(p)) continue;
        sum += (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
        ++count;
    }
    return count ? ToGlm(sum / btScalar(count)) : glm::vec3(0.0f);
}

bool InvolvesTrigger(const btPersistentManifold& manifold) {
    const PhysicsBody* a = PhysicsBody::From(manifold.getBody0());
    const PhysicsBody* b = PhysicsBody::From(manifold.getBody1());
    return (a && a->IsTrigger()) || (b && b->IsTrigger());
}

// A trigger has no contact response; a quick look at the flags rules most pairs out.
bool MayInvolveTrigger(const btPersistentManifold& manifold) {
    const int flags =
        manifold.getBody0()->getCollisionFlags() | manifold.getBody1()->getCollisionFlags();
    return (flags & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

}  // namespace

// Nothing stops a body inside a trigger, so it passes right through, and Bullet's manifold
// keeps the deepest point it ever saw: a point from the entry side that still reads as
// "overlapping" after the body has left. Starting trigger pairs empty every step makes their
// points the overlap of this step only. Pairs where both bodies sleep are not re-tested by
// Bullet, so their points are kept: a sleeping body stays inside.
//
// A pair with an awake body is emptied as soon as its events are read (it stays awake until
// the next step begins: only code could change that, by taking the body out of the world,
// which drops the pair too). What is left for the start of the step are pairs of sleeping
// bodies that code woke in between.
void PhysicsEventCollector::PrepareStep(btDispatcher& dispatcher, bool codeChangedBodies) {
    if (!codeChangedBodies || sleepingTriggerPairs_ == 0) return;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        if (!MayInvolveTrigger(*manifold)) continue;
        const bool retested = manifold->getBody0()->isActive() || manifold->getBody1()->isActive();
        if (retested && InvolvesTrigger(*manifold)) manifold->clearManifold();
    }
}

void PhysicsEventCollector::Collect(btDispatcher& dispatcher, bool quiet) {
    // A quiet step looks at no contact, and the step before it ended with every body asleep,
    // so its trigger pairs kept their points: the same pairs touch and the same stay. Only a
    // pair dropped by the broadphase would change that, and it takes its manifold along.
    if (quiet && dispatcher.getNumManifolds() == manifoldsAtLastCollect_) {
        contactEnters_.clear();
        triggerEnters_.clear();
        return;
    }
    Clear();
    sleepingTriggerPairs_ = 0;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        if (manifold->getNumContacts() == 0) continue;  // bounds that overlap, boxes that do not
        const btCollisionObject& oa = *manifold->getBody0();
        const btCollisionObject& ob = *manifold->getBody1();
        const bool mayBeTrigger = MayInvolveTrigger(*manifold);
        // Two resting bodies: Bullet left their contact as it was, and so is their touch.
        if (!mayBeTrigger && PhysicsBody::IsOurs(oa) && PhysicsBody::IsOurs(ob) &&
            !PhysicsBody::AwakeAtStepStart(oa) && !PhysicsBody::AwakeAtStepStart(ob)) {
            KeepSolidTouch(oa, ob);
            continue;
        }
        if (IsTouching(*manifold)) OnTouch(*manifold);
        if (!mayBeTrigger || !InvolvesTrigger(*manifold)) continue;
        if (oa.isActive() || ob.isActive())
            manifold->clearManifold();
        else
            ++sleepingTriggerPairs_;
    }
    solidTouches_.FinishStep();
    triggerTouches_.FinishStep();
    manifoldsAtLastCollect_ = dispatcher.getNumManifolds();
}

void PhysicsEventCollector::OnTouch(const btPersistentManifold& manifold) {
    const PhysicsBody* a = PhysicsBody::From(manifold.getBody0());
    const PhysicsBody* b = PhysicsBody::From(manifold.getBody1());
    if (!a || !b) return;
    if (a->IsTrigger() && b->IsTrigger()) return;
    if (a->IsTrigger()) {
        OnTriggerTouch(*a, *b);
    } else if (b->IsTrigger()) {
        OnTriggerTouch(*b, *a);
    } else {
        OnSolidTouch(*a, *b, manifold);
    }
}

void PhysicsEventCollector::Clear() {
    contactEnters_.clear();
    triggerEnters_.clear();
    triggerStays_.clear();
    manifoldsAtLastCollect_ = -1;
}

void PhysicsEventCollector::Forget(BodyId id) {
    solidTouches_.Forget(id);
    triggerTouches_.Forget(id);
}

void PhysicsEventCollector::OnSolidTouch(const PhysicsBody& a, const PhysicsBody& b,
                                         const btPersistentManifold& manifold) {
    // Bodies that only code moves (static, kinematic) never report touching each other.
    if (!a.IsDynamic() && !b.IsDynamic()) return;
    const bool inOrder = a.Id() < b.Id();
    const BodyId first = inOrder ? a.Id() : b.Id();
    const BodyId second = inOrder ? b.Id() : a.Id();
    if (solidTouches_.Mark(first, second) == TouchTracker::Touch::New) {
        contactEnters_.push_back(ContactEvent{first, second, TouchCentre(manifold)});
    }
}

void PhysicsEventCollector::KeepSolidTouch(const btCollisionObject& a, const btCollisionObject& b) {
    // as OnSolidTouch: bodies that only code moves never touch each other
    if (a.isStaticOrKinematicObject() && b.isStaticOrKinematicObject()) return;
    const BodyId ia = PhysicsBody::IdOf(a), ib = PhysicsBody::IdOf(b);
    solidTouches_.Keep(std::min(ia, ib), std::max(ia, ib));
}

void PhysicsEventCollector::OnTriggerTouch(const PhysicsBody& trigger, const PhysicsBody& other) {
    if (other.Kind() == BodyKind::Static) return;
    const TouchTracker::Touch touch = triggerTouches_.Mark(trigger.Id(), other.Id());
    if (touch == TouchTracker::Touch::AlreadySeen) return;
    const TriggerEvent event{trigger.Id(), other.Id()};
    if (touch == TouchTracker::Touch::New) triggerEnters_.push_back(event);
    triggerStays_.push_back(event);
}

}  // namespace platform
