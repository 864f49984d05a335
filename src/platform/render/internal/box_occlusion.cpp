/*
 * Estimates how much a box's faces are darkened from box centres and sizes alone, with no rays
 * cast. The target's matrix columns give its axes and half sizes, and each neighbour's offset is
 * projected onto those axes to find the face it sits before. Contributions add up per face under a
 * cap; a degenerate or non-finite target gets all zeros.
 */
#include "platform/render/internal/box_occlusion.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// A neighbour this far from a face (metres) no longer darkens it.
constexpr float kReach = 0.4f;
// A face right against a neighbour it fully overlaps loses this much.
constexpr float kFullContact = 0.35f;

bool Finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

std::array<float, 6> FaceOcclusion(const std::vector<BoxDraw>& boxes, size_t index) {
    std::array<float, 6> faces{};
    if (index >= boxes.size()) return faces;
    const BoxDraw& box = boxes[index];
    const glm::vec3 centre(box.model[3]);
    glm::vec3 axis[3];
    float half[3];
    for (int a = 0; a < 3; ++a) {
        const glm::vec3 column(box.model[a]);
        half[a] = 0.5f * glm::length(column);
        // The negated test also rejects NaN, and it must come before the division by the length.
        if (!(half[a] > 1e-4f) || !Finite(column)) return faces;
        axis[a] = column / (2 * half[a]);
    }
    if (!Finite(centre)) return faces;
    for (size_t j = 0; j < boxes.size(); ++j) {
        const BoxDraw& other = boxes[j];
        if (j == index || !other.castShadow || !(other.color.a > 0.0f)) continue;
        const glm::vec3 offset = glm::vec3(other.model[3]) - centre;
        if (!Finite(offset)) continue;
        // The neighbour as a cube of its mean size, however it is turned.
        const float otherHalf =
            (glm::length(glm::vec3(other.model[0])) + glm::length(glm::vec3(other.model[1])) +
             glm::length(glm::vec3(other.model[2]))) /
            6.0f;
        for (int a = 0; a < 3; ++a) {
            const float along = glm::dot(offset, axis[a]);
            const float gap = std::abs(along) - half[a] - otherHalf;
            // Below -otherHalf the neighbour's centre is behind this face's plane, so it is not in
            // front of the face.
            if (gap > kReach || gap < -otherHalf) continue;
            float overlap = 1;
            for (int b = 0; b < 3; ++b) {
                if (b == a) continue;
                const float across = std::abs(glm::dot(offset, axis[b]));
                overlap *= std::clamp(1 - across / (half[b] + otherHalf), 0.0f, 1.0f);
            }
            const float nearness = 1 - std::max(gap, 0.0f) / kReach;
            float& face = faces[size_t(2 * a + (along > 0 ? 0 : 1))];
            // Unit cubes 1.2 apart along one axis: gap 0.2, nearness 0.5, overlap 1, so the face
            // gains 0.175.
            face = std::min(kMaxFaceOcclusion, face + kFullContact * overlap * nearness);
        }
    }
    return faces;
}

}  // namespace platform
