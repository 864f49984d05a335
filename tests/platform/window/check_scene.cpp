/*
 * Builds one fixed frame with boxes, a line, a trail, particles, floating text and UI for render
 * tests. Nothing is random or kept between calls, so the same size gives the same frame. The size
 * affects the world part only through the aspect ratio, while the UI is laid out in pixels from
 * the window edges. UI entries that share a rectangle are pushed background first, then what goes
 * on top.
 */
#include "check_scene.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <string>

namespace platform::testing {
namespace {

BoxDraw Box(glm::vec3 centre, glm::vec3 size, glm::vec4 color, std::string label = "",
            bool castShadow = true, float yaw = 0) {
    BoxDraw box;
    // Read from right to left: scale, turn about the box's own centre, then move. Scaling after
    // the turn would skew a box with unequal sides. The yaw is in radians.
    box.model = glm::translate(glm::mat4(1), centre) *
                glm::rotate(glm::mat4(1), yaw, glm::vec3(0, 1, 0)) * glm::scale(glm::mat4(1), size);
    box.color = color;
    box.label = std::move(label);
    box.castShadow = castShadow;
    return box;
}

}  // namespace

// Both sizes must be above zero, since their ratio goes into the projection.
RenderFrame CheckScene(int width, int height) {
    RenderFrame f;
    glm::vec3 eye(0, 4.2f, 6.5f);
    // Aim below the red cube's label so the middle of the picture is red.
    glm::vec3 target(0, 0.2f, 0.5f);
    f.camera.position = eye;
    f.camera.view = glm::lookAt(eye, target, glm::vec3(0, 1, 0));
    f.camera.projection =
        glm::perspective(glm::radians(50.0f), float(width) / float(height), 0.1f, 100.0f);
    f.clearColor = {0.16f, 0.18f, 0.26f, 1};

    const glm::vec4 grey(0.62f, 0.63f, 0.66f, 1), wall(0.45f, 0.47f, 0.53f, 1);
    // The board's top lies at -0.2 + 0.2 = 0, so a cube of size 1 centred at y 0.5 stands on it.
    f.boxes.push_back(Box({0, -0.2f, -4}, {6, 0.4f, 16}, grey, "", false));
    // The inner face is at -3.15 + 0.15 = -3, flush with the board's edge; the other wall mirrors
    // it.
    f.boxes.push_back(Box({-3.15f, 0.2f, -4}, {0.3f, 0.8f, 16}, wall, "", false));
    f.boxes.push_back(Box({3.15f, 0.2f, -4}, {0.3f, 0.8f, 16}, wall, "", false));

    f.boxes.push_back(Box({0, 0.5f, 0}, {1, 1, 1}, {0.90f, 0.16f, 0.20f, 1}, "2048"));
    f.boxes.push_back(
        Box({-1.6f, 0.5f, -1.5f}, {1, 1, 1}, {0.15f, 0.45f, 0.95f, 1}, "2", true, 0.4f));
    f.boxes.push_back(
        Box({1.7f, 0.5f, -1.0f}, {1, 1, 1}, {0.98f, 0.74f, 0.10f, 1}, "64", true, -0.3f));
    f.boxes.push_back(
        Box({0.9f, 0.5f, -4.0f}, {1, 1, 1}, {0.62f, 0.25f, 0.85f, 1}, "1000S", true, 0.2f));
    f.boxes.push_back(
        Box({-1.2f, 1.3f, -3.5f}, {1, 1, 1}, {0.10f, 0.75f, 0.55f, 1}, "128", true, 0.7f));
    // See-through and nearest to the camera, yet out of the way of the red cube: the central line
    // of sight is at y 1.6 above this cube's centre, and its top is at 1.
    f.boxes.push_back(Box({0, 0.5f, 2.6f}, {1, 1, 1}, {1.0f, 0.50f, 0.12f, 0.55f}, "8"));

    // Raised 0.01 above the board so that the two surfaces do not compete for the same depth.
    f.lines.push_back({{0, 0.01f, 2.0f}, {0.4f, 0.01f, -5.0f}, 0.08f, {1, 1, 1, 0.8f}});
    TrailDraw trail;
    // The purple cube flew in from the lower left.
    for (int i = 0; i <= 12; ++i) {
        float t = i / 12.0f;
        // Runs from (-1.7, 0.5, 1) at t = 0 to the purple cube's centre (0.9, 0.5, -4) at t = 1. x
        // follows a square while z is linear, which bends the path.
        trail.points.push_back({0.9f - 2.6f * (1 - t) * (1 - t), 0.5f, -4.0f + 5.0f * (1 - t)});
    }
    trail.width = 0.5f;
    trail.color = {0.55f, 0.95f, 1.0f, 0.85f};
    f.trails.push_back(trail);
    for (int i = 0; i < 24; ++i) {
        // About 15 degrees per step, so 24 particles go once round the yellow cube. The radius
        // varies between 0.65 and 1.15.
        float a = i * 0.2618f;
        float r = 0.9f + 0.25f * std::sin(i * 1.7f);
        f.particles.push_back(
            {{1.7f + r * std::cos(a), 1.2f + 0.4f * std::sin(a * 2.0f), -1.0f + r * std::sin(a)},
             0.18f + 0.06f * (i % 3),
             {1.0f, 0.85f - 0.02f * i, 0.3f, 0.9f}});
    }
    TextDraw3D plus;
    plus.model = glm::translate(glm::mat4(1), glm::vec3(1.2f, 1.9f, -1.0f));
    plus.text = "+64";
    plus.color = {1.0f, 0.92f, 0.35f, 1};
    plus.height = 0.35f;
    f.texts.push_back(plus);

    f.ui.push_back(
        {UiQuadDraw{.rect = kCheckQuadRect, .color = kCheckQuadColor, .cornerRadius = 16}});
    f.ui.push_back({UiTextDraw{.rect = kCheckQuadRect, .text = "BEST 1,024", .pixelSize = 30}});
    // Ends 24 pixels from the right edge. The text is far too long for 206 pixels at size 40, so
    // the frame also shows how overlong text is handled.
    UiRect scoreRect{float(width) - 230, 24, 206, 64};
    f.ui.push_back({UiQuadDraw{.rect = scoreRect, .color = {0, 0, 0, 0.35f}, .cornerRadius = 32}});
    f.ui.push_back({UiTextDraw{.rect = scoreRect,
                               .text = "12,480 points and more",
                               .pixelSize = 40,
                               .outlineColor = {0.1f, 0.1f, 0.2f, 1}}});
    // A radius of half the side makes the square a circle. The dark full disc goes in first and
    // the partly filled one over it.
    UiRect gauge{24, float(height) - 104, 80, 80};
    f.ui.push_back({UiQuadDraw{.rect = gauge, .color = {0, 0, 0, 0.4f}, .cornerRadius = 40}});
    f.ui.push_back({UiQuadDraw{.rect = gauge,
                               .color = {1.0f, 0.8f, 0.2f, 1},
                               .cornerRadius = 40,
                               .fill = 0.65f,
                               .radialFill = true}});
    // Leaves 30 pixels at the right, so the window must be wider than 160 for the bar to have any
    // width.
    UiRect bar{130, float(height) - 74, float(width) - 160, 22};
    f.ui.push_back({UiQuadDraw{.rect = bar, .color = {0, 0, 0, 0.4f}, .cornerRadius = 11}});
    f.ui.push_back({UiQuadDraw{
        .rect = bar, .color = {0.3f, 0.8f, 1.0f, 1}, .cornerRadius = 11, .fill = 0.4f}});
    // Kana and Hangul in one string, both drawn from the Japanese face.
    f.ui.push_back({UiTextDraw{.rect = {130, float(height) - 130, float(width) - 160, 40},
                               .text = "ハイスコア 최고",
                               .pixelSize = 28,
                               .align = TextAlign::Left,
                               .face = FontFace::Japanese}});
    return f;
}

}  // namespace platform::testing
