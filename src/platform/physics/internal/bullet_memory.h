#pragma once

// Internal to the physics facility.

namespace platform {

/// Makes Bullet take its memory from the engine's block pool: bodies leaving and entering the
/// world (every pooled cube does) then reuse the broadphase's freed blocks instead of asking
/// the heap. Runs once, before the first Bullet object is made.
void UsePooledBulletMemory();

}  // namespace platform
