#pragma once

// Internal to the physics facility.

namespace platform {

/// Makes Bullet take every new contact point's friction and restitution from the two bodies'
/// PhysicsMaterials (CombineValues) instead of its own product rule. Bullet keeps these hooks
/// in process-wide variables; installing them again is harmless.
void InstallContactMaterials();

}  // namespace platform
