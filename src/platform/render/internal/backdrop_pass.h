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
    void Draw(const RenderFrame& frame, const SceneView& view);

    /// The floor under up to this many boards is shaded.
    static constexpr int kMaxFootprints = 4;

  private:
    void FindFootprints(const RenderFrame& frame);

    ShaderProgram program_;
    unsigned vertexArray_ = 0;
    int inverseViewProjection_ = -1, camera_ = -1, skyTop_ = -1, horizon_ = -1, floor_ = -1;
    int sun_ = -1, toLight_ = -1, floorHeight_ = -1, footprints_ = -1, footprintCount_ = -1;
    std::vector<glm::vec4> rects_;  // x min, z min, x max, z max
};

}  // namespace platform
