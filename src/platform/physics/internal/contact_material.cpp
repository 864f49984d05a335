/*
 * Feeds the materials of our bodies into Bullet's contact callbacks: each callback looks up both
 * bodies, reads their current materials and leaves the arithmetic to the shared combine functions.
 */
#include "platform/physics/internal/contact_material.h"

#include <btBulletDynamicsCommon.h>

#include "platform/physics/internal/physics_body.h"
#include "platform/physics/physics_material.h"

namespace platform {
namespace {

PhysicsMaterial MaterialOf(const btCollisionObject* object) {
    const PhysicsBody* body = PhysicsBody::From(object);
    // An object that is not ours takes part with a default-constructed material.
    return body ? body->Material() : PhysicsMaterial{};
}

btScalar Restitution(const btCollisionObject* a, const btCollisionObject* b) {
    return CombinedBounciness(MaterialOf(a), MaterialOf(b));
}

btScalar Friction(const btCollisionObject* a, const btCollisionObject* b) {
    return CombinedFriction(MaterialOf(a), MaterialOf(b));
}

}  // namespace

void InstallContactMaterials() {
    gCalculateCombinedRestitutionCallback = &Restitution;
    gCalculateCombinedFrictionCallback = &Friction;
}

}  // namespace platform
