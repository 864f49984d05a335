/*
 * Turns the screen size and the scaler's settings into one scale factor, replacing bad input
 * before it reaches the logarithms and logging each kind once per scaler.
 */
#include "platform/ui/canvas_scaler.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/log/log.h"

namespace platform {
namespace {

void WarnOnce(bool& warned, const std::string& line) {
    if (warned) return;
    warned = true;
    Log::Warning(line);
}

}  // namespace

float CanvasScaler::ScaleFactor(int screenWidth, int screenHeight) const {
    glm::vec2 reference = referenceResolution;
    // Written as a negated test so that NaN, which fails every comparison, is caught as well as
    // zero, negative and infinite sizes.
    if (!(reference.x > 0 && reference.y > 0 && std::isfinite(reference.x) &&
          std::isfinite(reference.y))) {
        WarnOnce(warnedReference_,
                 "UI reference resolution is not a positive size; 1080x1920 "
                 "is used");
        reference = {1080, 1920};
    }
    float match = matchWidthOrHeight;
    if (!std::isfinite(match)) {
        WarnOnce(warnedMatch_, "UI matchWidthOrHeight is not a number; 0 (match width) is used");
        match = 0;
    }
    match = std::clamp(match, 0.0f, 1.0f);
    if (screenWidth < 1 || screenHeight < 1) {
        WarnOnce(warnedScreen_, "UI laid out for a screen of " + std::to_string(screenWidth) + "x" +
                                    std::to_string(screenHeight) + " pixels; at least 1x1 is used");
    }
    const float w = static_cast<float>(std::max(1, screenWidth));
    const float h = static_cast<float>(std::max(1, screenHeight));
    const float logWidth = std::log(w / reference.x);
    const float logHeight = std::log(h / reference.y);
    // The blend is a weighted geometric mean of the two ratios. For 2160x1920 against 1080x1920
    // they are 2 and 1, so match 0.5 gives about 1.41, not 1.5.
    return std::exp(logWidth + (logHeight - logWidth) * match);
}

}  // namespace platform
