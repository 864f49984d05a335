#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/render/internal/gl_objects.h"
#include "platform/render/internal/shader_program.h"
#include "platform/render/render_frame.h"

namespace platform {

/// The sun's view of the boxes that cast shadows (the cubes), as depth: the full tier's
/// boxes read it for soft shadows on the board and on each other. Internal to the renderer.
class ShadowMapPass {
  public:
    ShadowMapPass() = default;
    ~ShadowMapPass();
    ShadowMapPass(const ShadowMapPass&) = delete;
    ShadowMapPass& operator=(const ShadowMapPass&) = delete;

    bool Init(GlObjects& objects);
    /// A square map of `size` texels; 0 frees it and turns the shadows off.
    bool Resize(GlObjects& objects, int size);
    bool Enabled() const { return texture_ != 0; }

    /// Draws the casters' depth from the sun travelling along `-toLight`; the frame's
    /// framebuffer and viewport are as they were afterwards. False when nothing casts a shadow
    /// (the map then holds nothing and is not to be read).
    bool Draw(const std::vector<BoxDraw>& boxes, glm::vec3 toLight);

    /// World to the map's texture space (x, y in 0..1) and depth.
    const glm::mat4& LightMatrix() const { return lightMatrix_; }
    unsigned Texture() const { return texture_; }
    float Texel() const { return size_ > 0 ? 1.0f / float(size_) : 0.0f; }

    /// The sun's view and projection fitted around `boxes`' casters, or nothing when none is
    /// finite. Public for its test.
    static bool FitLight(const std::vector<BoxDraw>& boxes, glm::vec3 toLight,
                         glm::mat4& viewProjection);

  private:
    ShaderProgram program_;
    int lightModel_ = -1;
    unsigned framebuffer_ = 0, texture_ = 0;
    unsigned cubeArray_ = 0, cubeVertices_ = 0;
    int size_ = 0;
    glm::mat4 lightMatrix_{1};
};

}  // namespace platform
