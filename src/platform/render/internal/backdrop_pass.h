#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/render/internal/gl_objects.h"
#include "platform/render/internal/scene_view.h"
#include "platform/render/internal/shader_program.h"
#include "platform/render/render_frame.h"

namespace platform {

/// Draws the sky and the floor in one screen-filling triangle before anything else: each pixel
/// follows its view ray to the floor or up into the sky, so it costs one cheap pass however
/// far the world reaches. The boards cast a soft shadow on the floor under them.
/// Internal to the renderer.
class BackdropPass {
  public:
    BackdropPass() = default;
    ~BackdropPass();
    BackdropPass(const BackdropPass&) = delete;
    BackdropPass& operator=(const BackdropPass&) = delete;

    bool Init(GlObjects& objects);
    /// After the opaque boxes: it fills only what they left empty. Without `detail` (a CPU
    /// rasteriser) it follows the rays on a coarse grid and leaves out the hills, the sun's
    /// glow and the floor's tiles.
    void Draw(const RenderFrame& frame, const SceneView& view, bool detail);

    /// The floor under up to this many boards is shaded.
    static constexpr int kMaxFootprints = 4;

  private:
    void FindFootprints(const RenderFrame& frame);

    // The same picture followed per pixel, or at the corners of a grid (see the sources).
    struct Variant {
        ShaderProgram program;
        int inverseViewProjection = -1, camera = -1, skyTop = -1, horizon = -1, floor = -1;
        int sun = -1, toLight = -1, floorHeight = -1, footprints = -1, footprintCount = -1;
        int detail = -1;
        bool Build(const char* name, const char* vertex, const char* fragment, bool colorInVertex);
    };

    Variant perPixel_, grid_;
    unsigned vertexArray_ = 0;
    std::vector<glm::vec4> rects_;  // x min, z min, x max, z max
};

}  // namespace platform
