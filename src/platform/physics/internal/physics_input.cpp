/*
 * Screens numbers before they reach Bullet, in two styles. The Checked functions warn and return
 * an empty optional, leaving the caller to go on without a value; the Sanitized ones return a
 * usable number in every case, by substituting or clamping.
 */
#include "platform/physics/internal/physics_input.h"

#include <cmath>
#include <string>

#include <glm/common.hpp>

#include "platform/log/log.h"

namespace platform {
namespace {

void Reject(std::string_view what, std::string_view why) {
    Log::Warning("Physics: " + std::string(what) + " " + std::string(why) + "; ignored");
}

}  // namespace

bool IsFinite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::optional<glm::vec3> CheckedVector(glm::vec3 v, std::string_view what) {
    if (IsFinite(v)) return v;
    Reject(what, "is not a finite vector");
    return std::nullopt;
}

std::optional<glm::quat> CheckedRotation(glm::quat q, std::string_view what) {
    const float length = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    // A NaN or infinite component makes the length non-finite too, so one test covers all four;
    // the lower bound keeps the division below from blowing up on a near-zero quaternion.
    if (!std::isfinite(length) || length < 1e-6f) {
        Reject(what, "is not a usable rotation");
        return std::nullopt;
    }
    return q / length;
}

glm::vec3 SanitizedHalfExtents(glm::vec3 h) {
    // One bad component replaces the whole vector; otherwise (-2, 0, 1) comes out as (2, 0.001,
    // 1).
    if (!IsFinite(h)) {
        Log::Warning("Physics: half extents are not finite; using 0.5");
        return glm::vec3(0.5f);
    }
    // Mirrored objects have negative scale; the collider is the same box.
    return glm::max(glm::abs(h), glm::vec3(kMinHalfExtent));
}

std::optional<float> CheckedMass(float mass) {
    // NaN already fails the comparison with zero; the finite test is needed for infinity.
    if (std::isfinite(mass) && mass > 0.0f) return mass;
    Reject("mass " + std::to_string(mass), "is not a positive number");
    return std::nullopt;
}

float SanitizedDrag(float drag) {
    if (!std::isfinite(drag)) {
        Log::Warning("Physics: drag is not finite; using 0");
        return 0.0f;
    }
    if (drag < 0.0f) {
        Log::Warning("Physics: negative drag " + std::to_string(drag) + "; using 0");
        return 0.0f;
    }
    return drag;
}

}  // namespace platform
