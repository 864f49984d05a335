#pragma once

#include <glm/glm.hpp>

#include "platform/render/render_frame.h"

class UIController;

/// While the new-cube screen is open: the new cube spins in 3D over its tile and confetti
/// falls over the screen. Only drawn; it reads the interface and changes nothing in it.
class MilestoneOverlay {
  public:
    /// Adds this frame's cube (to `frame.overlay`) and confetti (to `frame.ui`) for a screen
    /// of `screen` window pixels, the screen having opened `sinceOpened` seconds ago.
    static void Append(const UIController* ui, glm::vec2 screen, float sinceOpened,
                       platform::RenderFrame& frame);

    /// Pieces of confetti and how long they fall.
    static constexpr int kConfetti = 70;
    static constexpr float kConfettiSeconds = 3.5f;
};
