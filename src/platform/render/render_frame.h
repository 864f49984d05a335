#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/backdrop.h"

namespace platform {

/// Where the frame is seen from. `position` is used for highlights and camera-facing ribbons.
struct RenderCamera {
    glm::mat4 view{1};
    glm::mat4 projection{1};
    glm::vec3 position{0};
};

/// A lit box: the unit cube (edge 1, centred on the origin) transformed by `model`.
struct BoxDraw {
    glm::mat4 model{1};
    glm::vec4 color{1};
    /// When not empty: printed on all six faces, centred, sized so the text fits the face.
    std::string label{};
    glm::vec4 labelColor{1, 1, 1, 1};
    /// Boxes that cast no shadow (the board, its walls) are the ones that receive the soft blob
    /// shadows of the boxes that do.
    bool castShadow = true;
};

/// A flat ribbon on the ground from `from` to `to` (the aiming line).
struct LineDraw {
    glm::vec3 from{0};
    glm::vec3 to{0};
    float width = 0.05f;
    glm::vec4 color{1};
};

/// A camera-facing ribbon through `points` (oldest first); it fades out towards the oldest point.
struct TrailDraw {
    std::vector<glm::vec3> points{};
    float width = 0.6f;
    glm::vec4 color{1};
};

/// A soft round camera-facing sprite; `size` is its diameter in world units.
struct ParticleDraw {
    glm::vec3 position{0};
    float size = 0.1f;
    glm::vec4 color{1};
};

/// World-space text, centred on the model origin in its local XY plane; its capital letters and
/// digits are `height` local units tall.
struct TextDraw3D {
    glm::mat4 model{1};
    std::string text{};
    glm::vec4 color{1};
    float height = 1.0f;
};

/// Arabic expects text already shaped and in display order (see ShapeArabic).
enum class FontFace { Latin, Japanese, Korean, Arabic };
enum class TextAlign { Left, Center, Right };

/// A rectangle in window pixels, origin at the top left, y growing downwards.
struct UiRect {
    float x = 0, y = 0, w = 0, h = 0;
};

/// A flat UI panel, button or gauge.
struct UiQuadDraw {
    UiRect rect;
    glm::vec4 color{1};
    float cornerRadius = 0;
    /// How much of the quad is drawn, 0..1: left to right, or as a clockwise pie from
    /// 12 o'clock when `radialFill` is set.
    float fill = 1;
    bool radialFill = false;
    /// Optional PNG drawn tinted by `color`; empty draws a solid quad.
    std::string sprite{};
    /// Window pixels outside this rectangle are left as they are (a scroll view's viewport).
    std::optional<UiRect> clip{};
};

/// One line of UI text, vertically centred in `rect` and shrunk to fit its width.
struct UiTextDraw {
    UiRect rect;
    std::string text{};
    float pixelSize = 32;
    glm::vec4 color{1};
    TextAlign align = TextAlign::Center;
    FontFace face = FontFace::Latin;
    bool bold = true;
    /// Drawn around the glyphs when its alpha is above zero.
    glm::vec4 outlineColor{0, 0, 0, 0};
    /// Breaks the text into lines at spaces when one line would not fit the width.
    bool wrap = false;
    /// Window pixels outside this rectangle are left as they are (a scroll view's viewport).
    std::optional<UiRect> clip{};
};

/// UI items are drawn in list order over the 3D scene.
struct UiDraw {
    std::variant<UiQuadDraw, UiTextDraw> item{};
};

/// Boxes drawn over the interface with a camera and a depth of their own: a cube shown on a
/// screen of the interface.
struct OverlayDraw {
    RenderCamera camera;
    glm::vec3 lightDirection{0.4f, -0.6f, -0.7f};
    std::vector<BoxDraw> boxes{};
};

/// Everything one frame shows. The renderer keeps nothing of it between frames except caches.
struct RenderFrame {
    RenderCamera camera;
    /// The window is opaque: the alpha of the clear colour is ignored.
    glm::vec4 clearColor{0.1f, 0.1f, 0.15f, 1};
    /// The sky and floor drawn behind everything; without one the frame is cleared to
    /// `clearColor` alone.
    std::optional<BackdropDraw> backdrop{};
    /// The direction the sunlight travels (pointing down at the ground).
    glm::vec3 lightDirection{-0.4f, -1.0f, 0.5f};
    std::vector<BoxDraw> boxes{};
    std::vector<LineDraw> lines{};
    std::vector<TrailDraw> trails{};
    std::vector<ParticleDraw> particles{};
    std::vector<TextDraw3D> texts{};
    std::vector<UiDraw> ui{};
    /// Drawn after `ui` when it holds boxes.
    OverlayDraw overlay{};
};

}  // namespace platform
