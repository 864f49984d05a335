#include "platform/render/internal/text_fit.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Wide labels ("1000S") stop at this share of the face width, so a bevel's width stays clear.
constexpr float kLabelWidthShare = 0.8f;
// Short labels ("2") stop when their digits reach this share of the face height.
constexpr float kLabelCapShare = 0.55f;

}  // namespace

int FitPixelSize(const std::function<float(int)>& measureWidth, int requested, float maxWidth,
                 int minSize) {
    minSize = std::max(1, minSize);
    if (requested <= minSize || !(maxWidth > 0)) return minSize;
    float width = measureWidth(requested);
    if (!(width > maxWidth)) return requested;  // also keeps the size when measuring failed (NaN)
    // Text scales roughly with its size: start from the proportional guess, then walk to the
    // largest size that fits; hinting can make the guess a pixel too wide or too narrow.
    int size = std::clamp(int(std::floor(requested * maxWidth / width)), minSize, requested - 1);
    if (measureWidth(size) > maxWidth) {
        while (size > minSize && measureWidth(size) > maxWidth) --size;
    } else {
        while (size + 1 < requested && measureWidth(size + 1) <= maxWidth) ++size;
    }
    return size;
}

glm::vec2 FitLabelToFace(float textAspect, float capShare, glm::vec2 faceSize) {
    bool valid = textAspect > 0 && capShare > 0 && faceSize.x > 0 && faceSize.y > 0 &&
                 std::isfinite(textAspect) && std::isfinite(capShare) &&
                 std::isfinite(faceSize.x) && std::isfinite(faceSize.y);
    if (!valid) return glm::vec2(0);
    float byWidth = kLabelWidthShare * faceSize.x / textAspect;
    float byHeight = kLabelCapShare * faceSize.y / std::min(capShare, 1.0f);
    float height = std::min(byWidth, byHeight);
    return {height * textAspect, height};
}

}  // namespace platform
