#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/render/internal/gl_objects.h"
#include "platform/render/internal/shader_program.h"
#include "platform/render/render_frame.h"

namespace platform {

/// The sun's view of the boxes that cast shadows (the cubes), as depth: the full tier's
/// boxes read it for soft shadows on the board and on each other. Two maps take turns: while
/// the casters move, a frame reads the map the frame before drew (a shadow a frame behind its
/// cube) and draws the other one, so no frame reads a texture it is still drawing, which a
/// software driver would have to finish first in the middle of the frame. While nothing moves
/// the latest map stays and nothing is drawn. Internal to the renderer.
class ShadowMapPass {
  public:
    ShadowMapPass() = default;
    ~ShadowMapPass();
    ShadowMapPass(const ShadowMapPass&) = delete;
    ShadowMapPass& operator=(const ShadowMapPass&) = delete;

    /// Draws with `cubeArray`, the box pass's unit cube (positions at location 0, 36 indices).
    bool Init(unsigned cubeArray);
    /// A square map of `size` texels; 0 frees it and turns the shadows off.
    bool Resize(GlObjects& objects, int size);
    bool Enabled() const { return size_ > 0; }

    /// Brings the maps up to `boxes`' casters lit along `-toLight` and picks the one this
    /// frame reads: the latest map when nothing moved since it was drawn, else the one drawn
    /// before it while this frame draws the next; the first map, and the first after other
    /// casters, another light or a cube's jump of more than its width, is read as drawn. The
    /// frame's framebuffer and viewport are as they were afterwards. False when nothing casts a
    /// shadow (there is then no map to read).
    bool Draw(const std::vector<BoxDraw>& boxes, glm::vec3 toLight);

    /// The map this frame reads: world to its texture space (x, y in 0..1) and depth, as the
    /// sun stood when it was drawn, and its texture.
    const glm::mat4& LightMatrix() const { return maps_[read_].lightMatrix; }
    unsigned Texture() const { return maps_[read_].texture; }

    /// The sun's view and projection fitted around `boxes`' casters, or nothing when none is
    /// finite. Public for its test.
    static bool FitLight(const std::vector<BoxDraw>& boxes, glm::vec3 toLight,
                         glm::mat4& viewProjection);

  private:
    struct Map {
        unsigned framebuffer = 0, texture = 0;
        glm::mat4 lightMatrix{1};
        bool drawn = false;
        // What it was drawn from: the casters' models and the light.
        std::vector<glm::mat4> casters;
        glm::vec3 toLight{0};
    };

    bool Allocate(GlObjects& objects, Map& map);
    void Free(Map& map);
    void DrawInto(Map& map, const std::vector<BoxDraw>& boxes, glm::vec3 toLight,
                  const glm::mat4& lightViewProjection);

    ShaderProgram program_;
    int lightModel_ = -1;
    unsigned cubeArray_ = 0;  // the box pass's
    int size_ = 0;
    Map maps_[2];
    int latest_ = 0, read_ = 0;
    std::vector<glm::mat4> casters_;  // this frame's, kept to spare an allocation a frame
};

}  // namespace platform
