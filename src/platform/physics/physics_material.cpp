/*
 * Settles which single friction or bounciness two touching surfaces get, and repairs damaged
 * material data. Each material brings a value and a combine mode; the higher-ranked mode of the
 * two picks the formula, so for ordinary numbers it does not matter which body comes first.
 * SanitizedMaterial cleans the fields, yet CombineValues checks the modes again and so also copes
 * with a material that skipped that step.
 */
#include "platform/physics/physics_material.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/log/log.h"

namespace platform {
namespace {

bool IsKnown(CombineMode mode) {
    // Relies on Average being the lowest enumerator and Maximum the highest; a mode added outside
    // that range would be treated as unknown.
    return mode >= CombineMode::Average && mode <= CombineMode::Maximum;
}

// A damaged value (NaN, infinity) becomes the default so one bad prefab field cannot poison the
// whole simulation.
float SaneValue(float value, float fallback, float low, float high, const char* what) {
    // This test must come before the clamp: NaN compares false with both bounds, so std::clamp
    // would hand it back unchanged.
    if (!std::isfinite(value)) {
        Log::Warning(std::string("Physics material: ") + what + " is not a finite number; using " +
                     std::to_string(fallback));
        return fallback;
    }
    return std::clamp(value, low, high);
}

CombineMode SaneMode(CombineMode mode, const char* what) {
    if (IsKnown(mode)) return mode;
    Log::Warning(std::string("Physics material: unknown ") + what + " combine mode " +
                 std::to_string(static_cast<int>(mode)) + "; using Average");
    return CombineMode::Average;
}

}  // namespace

float CombineValues(float a, CombineMode ma, float b, CombineMode mb) {
    // An out-of-range mode (damaged data) counts as Average rather than winning the priority.
    if (!IsKnown(ma)) ma = CombineMode::Average;
    if (!IsKnown(mb)) mb = CombineMode::Average;
    // The enumerators' numeric order is the priority. Values 0.2 with Average and 0.6 with Maximum
    // give 0.6, not the mean 0.4.
    switch (std::max(ma, mb)) {
        case CombineMode::Minimum:
            return std::min(a, b);
        case CombineMode::Multiply:
            return a * b;
        case CombineMode::Maximum:
            return std::max(a, b);
        case CombineMode::Average:
        default:
            return (a + b) * 0.5f;
    }
}

float CombinedBounciness(const PhysicsMaterial& a, const PhysicsMaterial& b) {
    return CombineValues(a.bounciness, a.bounceCombine, b.bounciness, b.bounceCombine);
}

float CombinedFriction(const PhysicsMaterial& a, const PhysicsMaterial& b) {
    return CombineValues(a.friction, a.frictionCombine, b.friction, b.frictionCombine);
}

PhysicsMaterial SanitizedMaterial(const PhysicsMaterial& m) {
    const PhysicsMaterial defaults;
    PhysicsMaterial out;
    out.bounciness = SaneValue(m.bounciness, defaults.bounciness, 0.0f, 1.0f, "bounciness");
    // Friction may exceed 1, unlike bounciness, so only negative values are clamped here.
    out.friction = SaneValue(m.friction, defaults.friction, 0.0f, std::numeric_limits<float>::max(),
                             "friction");
    out.bounceCombine = SaneMode(m.bounceCombine, "bounce");
    out.frictionCombine = SaneMode(m.frictionCombine, "friction");
    return out;
}

}  // namespace platform
