#pragma once

// Internal to the physics facility.

#include <memory>

#include <btBulletDynamicsCommon.h>

namespace platform {

/// A Bullet world as the engine runs it: Bullet's default collision set-up and solver, memory
/// from the engine's block pool, and bounds worked out again only for bodies that moved. The
/// engine's world and its reference copy for the benchmarks are both made from this, so that
/// they differ only in what the engine layer does around the step.
struct BulletWorld {
    BulletWorld();
    ~BulletWorld();
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;

    // Destroyed in reverse order: the world, then what the world uses.
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
};

}  // namespace platform
