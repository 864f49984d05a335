/*
 * Draws the celebration over the new-cube screen from the time since it opened. Append checks that
 * the screen and its tile are shown, puts one turning box into the overlay and then lets
 * AppendConfetti add its quads to the interface's draw list. No state is kept between frames:
 * positions and angles are worked out afresh from the elapsed time, so the same time gives the
 * same picture.
 */
#include "app/milestone_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/visual_effects.h"
#include "ui/ui_controller.h"

namespace {

// A fixed number in 0..1 for piece `i` and property `k`: the confetti falls the same way every
// time and takes nothing from any random stream.
float Hash(int i, int k) {
    // The multiplications are unsigned, so they wrap and stay well defined. Only the low 24 bits
    // are kept, which a float holds exactly, so the result stays below 1. Piece 0 with property 0
    // gives exactly 0.
    uint32_t h = uint32_t(i) * 0x9E3779B9u ^ uint32_t(k) * 0x85EBCA6Bu;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    return float(h & 0xFFFFFF) / float(0x1000000);
}

void AppendConfetti(glm::vec2 screen, float t, std::vector<platform::UiDraw>& ui) {
    for (int i = 0; i < MilestoneOverlay::kConfetti; ++i) {
        const float start = Hash(i, 0) * 0.8f;  // they do not all leave at once
        const float age = t - start;
        if (age <= 0) continue;
        // Between 0.28 and 0.5 of the screen height a second: on a 960 pixel screen, about 269 to
        // 480 pixels.
        const float speed = screen.y * (0.28f + 0.22f * Hash(i, 1));
        const float y = -20.0f + age * speed;
        if (y > screen.y + 20.0f) continue;
        const float sway = 30.0f * std::sin(age * (2.0f + 2.0f * Hash(i, 2)) + 6.0f * Hash(i, 3));
        const float x = screen.x * Hash(i, 4) + sway;
        const float size = 9.0f + 7.0f * Hash(i, 5);
        // A paper tumbling: its width swings through edge-on and back.
        const float turn = std::abs(std::cos(age * (4.0f + 5.0f * Hash(i, 6)) + 3.0f * Hash(i, 7)));
        // The width never falls under a fifth of the size, so a piece seen edge-on stays a thin
        // strip.
        const float w = size * (0.2f + 0.8f * turn), h = size * 0.6f;
        platform::UiQuadDraw q;
        q.rect = {x - 0.5f * w, y - 0.5f * h, w, h};
        q.color = platform::kConfettiPalette[i % 6];
        const float fade =
            std::clamp((MilestoneOverlay::kConfettiSeconds - age) / 0.6f, 0.0f, 1.0f);
        q.color.a *= fade;
        q.cornerRadius = 1.5f;
        ui.push_back({q});
    }
}

}  // namespace

void MilestoneOverlay::Append(const UIController* ui, glm::vec2 screen, float sinceOpened,
                              platform::RenderFrame& frame) {
    // Cleared before the early return, so that a closed screen shows no cube left from an earlier
    // frame. The list in frame.ui is only added to.
    frame.overlay.boxes.clear();
    const bool open = ui && ui->newCubeScreen && ui->newCubeScreen->Shown() && ui->newCubeTile &&
                      ui->newCubeTile->Shown();
    if (!open) return;
    const float t = std::max(0.0f, sinceOpened);

    const platform::UiRect r = ui->newCubeTile->ScreenRect();  // bottom-left origin
    if (r.w > 1 && r.h > 1) {
        const glm::vec2 centre{r.x + 0.5f * r.w, r.y + 0.5f * r.h};
        // The shorter side decides, so a tile of 100 by 80 gives an edge of 49.6 pixels.
        const float edge = 0.62f * std::min(r.w, r.h);
        platform::OverlayDraw& o = frame.overlay;
        o.camera.view = glm::mat4(1);
        // One unit is one pixel with the origin at the bottom left, matching ScreenRect, so the
        // tile's centre needs no conversion.
        o.camera.projection = glm::ortho(0.0f, screen.x, 0.0f, screen.y, -2000.0f, 2000.0f);
        o.camera.position = {centre, 1500.0f};
        // Turns about a leaning axis, so three faces and their numbers come round in turn.
        glm::mat4 model = glm::translate(glm::mat4(1), glm::vec3(centre, 0));
        model = glm::rotate(model, 0.35f, glm::vec3(1, 0, 0));
        // Starts at 0.6 radians and makes a full turn in about 4.5 seconds.
        model = glm::rotate(model, t * 1.4f + 0.6f, glm::vec3(0, 1, 0));
        model = glm::rotate(model, 0.25f * std::sin(t * 1.1f), glm::vec3(0, 0, 1));
        model = glm::scale(model, glm::vec3(edge));
        platform::BoxDraw box;
        box.model = model;
        box.color = ui->newCubeTile->color;
        box.color.a = 1.0f;
        if (ui->newCubeNumberText) box.label = ui->newCubeNumberText->text;
        box.castShadow = true;
        o.boxes.push_back(box);
    }
    if (t < kConfettiSeconds) AppendConfetti(screen, t, frame.ui);
}
