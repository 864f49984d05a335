#include "platform/render/internal/blob_shadow.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace platform {
namespace {

constexpr float kMaxOpacity = 0.65f;
// A box this far above the surface has lost its shadow.
constexpr float kFadeHeight = 3.0f;
// The blob reaches this much past the box's footprint, and spreads as the box rises.
constexpr float kFootprintScale = 1.7f;
constexpr float kSpreadPerHeight = 0.25f;
// How far the blob follows the light's slant: a full projection pushes it out from under
// a resting box, none looks pasted on.
constexpr float kLightFollow = 0.6f;
// Keeps a low sun from throwing blobs across the board.
constexpr float kMinLightDrop = 0.5f;
// Lifts the blob off the surface it lies on so the two do not fight in the depth buffer.
constexpr float kLift = 0.004f;
// Where a box touches the surface, a tight dark core just past its footprint: the contact
// shadow that seats it on the board. It is gone once the box is this high.
constexpr float kContactOpacity = 1.3f;  // past 1: the falloff saturates into a dark core
constexpr float kContactScale = 1.4f;
constexpr float kContactHeight = 0.35f;
constexpr float kContactReach = 0.9f;  // the core's falloff is below 3 % past this
// The blob's darkness when the sun's own shadow is drawn by other means.
constexpr float kSkyOnlyDarkness = 0.6f;

struct Bounds {
    glm::vec3 min, max;
};

Bounds WorldBounds(const glm::mat4& m) {
    glm::vec3 centre(m[3]);
    glm::vec3 half(0);
    for (int axis = 0; axis < 3; ++axis) half += 0.5f * glm::abs(glm::vec3(m[axis]));
    return {centre - half, centre + half};
}

bool Finite(const Bounds& b) {
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(b.min[i]) || !std::isfinite(b.max[i])) return false;
    }
    return true;
}

glm::vec3 SlantPerHeight(glm::vec3 light) {
    if (!(glm::length(light) > 1e-6f) || !std::isfinite(glm::length(light))) return glm::vec3(0);
    light = glm::normalize(light);
    float drop = std::max(-light.y, kMinLightDrop);
    return glm::vec3(light.x / drop, 0, light.z / drop);
}

// The boxes that receive shadows (the board and its walls), as bounds in the world.
std::vector<Bounds> Receivers(const std::vector<BoxDraw>& boxes) {
    std::vector<Bounds> receivers;
    for (const BoxDraw& box : boxes) {
        if (box.castShadow) continue;
        Bounds b = WorldBounds(box.model);
        if (Finite(b)) receivers.push_back(b);
    }
    return receivers;
}

std::optional<Bounds> ReceiverUnder(const std::vector<Bounds>& receivers, glm::vec3 point) {
    std::optional<Bounds> best;
    for (const Bounds& r : receivers) {
        bool inside = point.x >= r.min.x && point.x <= r.max.x && point.z >= r.min.z &&
                      point.z <= r.max.z && r.max.y <= point.y;
        if (inside && (!best || r.max.y > best->max.y)) best = r;
    }
    return best;
}

// A soft round quad of `radius` about `middle` on the receiver's top, clipped to it and to
// `reach` of the radius (where the falloff has faded to nothing anyway: fewer pixels).
void AppendQuad(glm::vec2 middle, float radius, float opacity, const Bounds& receiver,
                std::vector<BlobVertex>& out, float reach = 1.0f) {
    glm::vec2 lo = glm::max(middle - radius * reach, glm::vec2(receiver.min.x, receiver.min.z));
    glm::vec2 hi = glm::min(middle + radius * reach, glm::vec2(receiver.max.x, receiver.max.z));
    if (lo.x >= hi.x || lo.y >= hi.y) return;
    float y = receiver.max.y + kLift;
    auto corner = [&](float x, float z) {
        return BlobVertex{{x, y, z}, (glm::vec2(x, z) - middle) / radius, opacity};
    };
    BlobVertex a = corner(lo.x, lo.y), b = corner(hi.x, lo.y), c = corner(hi.x, hi.y),
               d = corner(lo.x, hi.y);
    out.insert(out.end(), {a, b, c, a, c, d});
}

void AppendBlob(const Bounds& caster, const Bounds& receiver, glm::vec3 slant, float darkness,
                std::vector<BlobVertex>& out) {
    glm::vec3 centre = 0.5f * (caster.min + caster.max);
    float height = std::max(0.0f, caster.min.y - receiver.max.y);
    float opacity = darkness * kMaxOpacity * std::clamp(1 - height / kFadeHeight, 0.0f, 1.0f);
    if (opacity <= 0.01f) return;
    glm::vec3 half = 0.5f * (caster.max - caster.min);
    float radius = std::max(half.x, half.z) * kFootprintScale + kSpreadPerHeight * height;
    glm::vec2 middle = glm::vec2(centre.x, centre.z) +
                       glm::vec2(slant.x, slant.z) * (kLightFollow * (centre.y - receiver.max.y));
    AppendQuad(middle, radius, opacity, receiver, out);
    const float contact = kContactOpacity * (1 - height / kContactHeight);
    if (contact > 0.01f) {
        AppendQuad(glm::vec2(centre.x, centre.z), std::max(half.x, half.z) * kContactScale, contact,
                   receiver, out, kContactReach);
    }
}

}  // namespace

void SurfacesUnder(const std::vector<BoxDraw>& boxes, float none, std::vector<float>& out) {
    const std::vector<Bounds> receivers = Receivers(boxes);
    out.assign(boxes.size(), none);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const glm::vec3 centre(boxes[i].model[3]);
        if (!boxes[i].castShadow || !std::isfinite(centre.x) || !std::isfinite(centre.y) ||
            !std::isfinite(centre.z))
            continue;
        if (std::optional<Bounds> receiver = ReceiverUnder(receivers, centre))
            out[i] = receiver->max.y;
    }
}

void AppendBlobShadows(const std::vector<BoxDraw>& boxes, glm::vec3 lightDirection,
                       std::vector<BlobVertex>& out, bool sunShadowDrawn) {
    const std::vector<Bounds> receivers = Receivers(boxes);
    if (receivers.empty()) return;
    const glm::vec3 slant = sunShadowDrawn ? glm::vec3(0) : SlantPerHeight(lightDirection);
    const float darkness = sunShadowDrawn ? kSkyOnlyDarkness : 1.0f;
    for (const BoxDraw& box : boxes) {
        if (!box.castShadow) continue;
        Bounds caster = WorldBounds(box.model);
        if (!Finite(caster)) continue;
        glm::vec3 centre = 0.5f * (caster.min + caster.max);
        if (std::optional<Bounds> receiver = ReceiverUnder(receivers, centre)) {
            AppendBlob(caster, *receiver, slant, darkness, out);
        }
    }
}

}  // namespace platform
