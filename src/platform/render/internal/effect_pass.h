#pragma once

#include <vector>

#include "platform/render/internal/gl_objects.h"
#include "platform/render/internal/quad_batch.h"
#include "platform/render/internal/ribbon_geometry.h"
#include "platform/render/internal/scene_view.h"
#include "platform/render/internal/shader_program.h"
#include "platform/render/internal/stream_buffer.h"
#include "platform/render/internal/text_texture_cache.h"
#include "platform/render/render_frame.h"

namespace platform {

/// Draws the see-through 3D effects after the boxes: aiming lines, trails, particles and
/// world-space text. Internal to the renderer.
class EffectPass {
  public:
    bool Init(GlObjects& objects);
    /// Particles past this many in a frame are left out.
    void SetParticleBudget(int maxParticles) { maxParticles_ = maxParticles; }
    void DrawRibbons(const RenderFrame& frame, const SceneView& view);
    void DrawParticles(const RenderFrame& frame, const SceneView& view);
    void DrawTexts(const RenderFrame& frame, const SceneView& view, TextTextureCache& texts,
                   QuadBatch& quads);

  private:
    struct ParticleVertex {
        glm::vec3 position;
        glm::vec2 corner;
        glm::vec4 color;
    };

    ShaderProgram ribbonProgram_;
    // -1 is the location GL silently ignores in glUniform calls, until a lookup replaces it.
    int ribbonViewProjection_ = -1;
    StreamBuffer ribbonBuffer_;
    std::vector<RibbonVertex> ribbonVertices_;

    ShaderProgram particleProgram_;
    int particleViewProjection_ = -1;
    StreamBuffer particleBuffer_;
    std::vector<ParticleVertex> particleVertices_;
    int maxParticles_ = 400;
};

}  // namespace platform
