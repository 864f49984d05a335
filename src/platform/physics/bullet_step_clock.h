#pragma once

namespace platform {

/// While one lives, adds up the time Bullet spends in the steps of every world of the process,
/// the engine's own included: the anchor of a benchmark that plays the whole game, measured in
/// the same run on the very same bodies. It reads Bullet's own profiling hooks, so it times
/// Bullet's inner step (collisions, islands, solver, integration) and not the thin loop around
/// it. Steps of the thread that made it only; one at a time. The game never uses it.
class BulletStepClock {
  public:
    BulletStepClock();
    ~BulletStepClock();
    BulletStepClock(const BulletStepClock&) = delete;
    BulletStepClock& operator=(const BulletStepClock&) = delete;

    double Seconds() const;
};

}  // namespace platform
