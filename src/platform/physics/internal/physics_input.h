#pragma once

// Internal to the physics facility: checks on values coming from the scene. Bullet has no
// defence against NaN or infinity; one such value spreads to every body it touches, so every
// value is checked here before it reaches the simulation.

#include <optional>
#include <string_view>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace platform {

/// The smallest half extent a collider gets: a zero scale (a spawn animation starting from
/// nothing) must still give Bullet a real box.
inline constexpr float kMinHalfExtent = 0.001f;

bool IsFinite(glm::vec3 v);

/// The vector, or nothing (with a warning naming `what`) when a component is not finite.
std::optional<glm::vec3> CheckedVector(glm::vec3 v, std::string_view what);

/// The unit rotation, or nothing (with a warning) when q is not finite or has no length.
std::optional<glm::quat> CheckedRotation(glm::quat q, std::string_view what);

/// Magnitudes of h clamped to kMinHalfExtent; a non-finite h is logged and becomes 0.5.
glm::vec3 SanitizedHalfExtents(glm::vec3 h);

/// The mass, or nothing (with a warning) when it is not a positive finite number.
std::optional<float> CheckedMass(float mass);

/// Drag clamped to >= 0; a non-finite drag is logged and becomes 0.
float SanitizedDrag(float drag);

}  // namespace platform
