#pragma once

// Internal to the physics facility.

#include <vector>

#include "platform/physics/body_desc.h"
#include "platform/physics/internal/touch_tracker.h"
#include "platform/physics/physics_events.h"

class btCollisionObject;
class btDispatcher;
class btPersistentManifold;

namespace platform {

class PhysicsBody;

/// Turns the contact manifolds Bullet keeps after a step into enter and stay events.
class PhysicsEventCollector {
  public:
    /// Call right before each step: drops the stale points of trigger pairs (see the .cpp).
    /// `codeChangedBodies`: code changed a body since the last step (it may have woken one).
    void PrepareStep(btDispatcher& dispatcher, bool codeChangedBodies);
    /// Replaces the events with those of the step that just ran. `quiet`: every body slept as
    /// the step began and code changed none since the step before.
    void Collect(btDispatcher& dispatcher, bool quiet);
    /// Empties the event lists (a skipped step found nothing).
    void Clear();
    /// The body left the world: its touches are forgotten.
    void Forget(BodyId id);

    const std::vector<ContactEvent>& ContactEnters() const { return contactEnters_; }
    const std::vector<TriggerEvent>& TriggerEnters() const { return triggerEnters_; }
    const std::vector<TriggerEvent>& TriggerStays() const { return triggerStays_; }

  private:
    void OnTouch(const btPersistentManifold& manifold);
    void OnSolidTouch(const PhysicsBody& a, const PhysicsBody& b,
                      const btPersistentManifold& manifold);
    void OnTriggerTouch(const PhysicsBody& trigger, const PhysicsBody& other);
    /// Two sleeping bodies whose contact Bullet did not look at in this step.
    void KeepSolidTouch(const btCollisionObject& a, const btCollisionObject& b);

    TouchTracker solidTouches_;
    TouchTracker triggerTouches_;
    std::vector<ContactEvent> contactEnters_;
    std::vector<TriggerEvent> triggerEnters_;
    std::vector<TriggerEvent> triggerStays_;
    int sleepingTriggerPairs_ = 0;     // trigger pairs with points left at the last step's end
    int manifoldsAtLastCollect_ = -1;  // -1: the lists are not those of the last step
};

}  // namespace platform
