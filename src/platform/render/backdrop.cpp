#include "platform/render/backdrop.h"

#include <algorithm>

namespace platform {
namespace {

glm::vec3 Clamp01(glm::vec3 c) {
    return glm::clamp(c, glm::vec3(0.0f), glm::vec3(1.0f));
}

}  // namespace

BackdropDraw BackdropFor(glm::vec3 background) {
    background = Clamp01(background);
    BackdropDraw b;
    // The theme's background is the sky overhead, a touch brighter; towards the horizon it
    // pales into a haze of itself, and the floor is the background lit a little by that haze, so every
    // theme keeps its mood while the board stands out against it.
    b.skyTop = Clamp01(background * 1.15f + glm::vec3(0.02f));
    b.horizon = Clamp01(glm::mix(background, glm::vec3(0.93f, 0.90f, 0.95f), 0.42f));
    b.floor = Clamp01(glm::mix(background, b.horizon, 0.2f));
    b.sun = glm::mix(glm::vec3(1.0f, 0.93f, 0.82f), b.horizon, 0.2f);
    return b;
}

}  // namespace platform
