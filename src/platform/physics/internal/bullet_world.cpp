#include "platform/physics/internal/bullet_world.h"

#include "platform/physics/internal/bullet_memory.h"

namespace platform {

// Bullet's allocator is chosen before Bullet allocates anything.
BulletWorld::BulletWorld() {
    UsePooledBulletMemory();
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                      solver.get(), config.get());
    // Bullet would work out every body's bounds again every step, a resting board's sleeping
    // cubes and walls included. It does so for the awake ones anyway, and every change of
    // pose, shape or membership the owner makes refreshes that body's bounds at once.
    world->setForceUpdateAllAabbs(false);
}

BulletWorld::~BulletWorld() = default;

}  // namespace platform
