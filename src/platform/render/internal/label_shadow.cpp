/*
 * Builds a two-channel label image by copying the ink and, for each pixel, blending the four ink
 * pixels around the point that lies `offset` back.
 */
#include "platform/render/internal/label_shadow.h"

#include <cmath>

namespace platform {
namespace {

// Counts as empty outside the image, so the blend at the borders needs no special case.
float Coverage(const TextImage& image, int x, int y) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return 0.0f;
    return image.coverage[size_t(y) * size_t(image.width) + size_t(x)];
}

}  // namespace

std::vector<uint8_t> InkWithDropShadow(const TextImage& image, glm::vec2 offset) {
    if (image.width <= 0 || image.height <= 0 ||
        image.coverage.size() < size_t(image.width) * size_t(image.height))
        return {};
    std::vector<uint8_t> out(size_t(image.width) * size_t(image.height) * 2);
    // Converting a NaN or infinite coordinate to int below would be undefined.
    if (!(std::isfinite(offset.x) && std::isfinite(offset.y))) offset = glm::vec2(0.0f);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const float sx = float(x) - offset.x, sy = float(y) - offset.y;
            // With an offset of 1.25, x = 3 samples 1.75: a quarter of pixel 1 and three quarters
            // of pixel 2. Floor keeps the weights right for negative positions too.
            const float fx = std::floor(sx), fy = std::floor(sy);
            const float ax = sx - fx, ay = sy - fy;
            const int x0 = int(fx), y0 = int(fy);
            const float top = Coverage(image, x0, y0) * (1 - ax) + Coverage(image, x0 + 1, y0) * ax;
            const float bottom =
                Coverage(image, x0, y0 + 1) * (1 - ax) + Coverage(image, x0 + 1, y0 + 1) * ax;
            const size_t at = (size_t(y) * size_t(image.width) + size_t(x)) * 2;
            out[at] = image.coverage[at / 2];
            out[at + 1] = uint8_t(std::lround(top * (1 - ay) + bottom * ay));
        }
    }
    return out;
}

}  // namespace platform
