#pragma once

namespace platform {

/// How two touching surfaces merge one property. The numeric order is also the priority when
/// the two surfaces ask for different modes: the higher value wins.
enum class CombineMode { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

/// Surface properties of a body's collider.
struct PhysicsMaterial {
    float bounciness = 0.0f;  ///< 0 = no bounce, 1 = keeps all its speed; clamped to [0, 1]
    float friction = 0.6f;    ///< Coulomb coefficient; negative values are taken as 0
    CombineMode bounceCombine = CombineMode::Average;
    CombineMode frictionCombine = CombineMode::Average;
};

/// Combines two materials' values the usual way: the pair uses the higher-priority mode of the
/// two (Maximum > Multiply > Minimum > Average).
float CombineValues(float a, CombineMode ma, float b, CombineMode mb);

/// The pair's bounciness for a contact between materials a and b.
float CombinedBounciness(const PhysicsMaterial& a, const PhysicsMaterial& b);

/// The pair's friction for a contact between materials a and b.
float CombinedFriction(const PhysicsMaterial& a, const PhysicsMaterial& b);

/// A copy of m that Bullet can use: bounciness in [0, 1], friction >= 0, unknown combine modes
/// replaced by Average. Non-finite values fall back to the defaults with a logged warning.
PhysicsMaterial SanitizedMaterial(const PhysicsMaterial& m);

}  // namespace platform
