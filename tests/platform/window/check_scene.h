#pragma once

#include "platform/render/render_frame.h"

namespace platform::testing {

/// Where the check scene's UI quad is and what colour it has, so tests can look for it.
inline constexpr UiRect kCheckQuadRect{24, 24, 180, 64};
inline constexpr glm::vec4 kCheckQuadColor{0.10f, 0.75f, 0.35f, 1.0f};

/// A board scene like the game's: a grey board with walls, a red "2048" cube in the middle of
/// the view and more cubes, an aiming line, a trail, particles, floating text and some UI.
RenderFrame CheckScene(int width, int height);

}  // namespace platform::testing
