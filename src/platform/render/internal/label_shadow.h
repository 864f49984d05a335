#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/render/internal/font_library.h"

namespace platform {

/// Where a box label's drop shadow lies under its digits, in image heights: a little to the
/// right and down.
inline constexpr glm::vec2 kLabelShadowOffset{0.018f, 0.028f};

/// The image's coverage with its drop shadow beside it, two bytes a pixel (ink, shadow): the
/// shadow is the ink moved `offset` pixels right and down (x and y grow to the right and
/// down), sampled between pixels as a linear texture filter would and empty where it comes
/// from outside the image. One texture read then gives a label pixel both. Empty when the
/// image holds fewer pixels than its size says.
std::vector<uint8_t> InkWithDropShadow(const TextImage& image, glm::vec2 offset);

}  // namespace platform
