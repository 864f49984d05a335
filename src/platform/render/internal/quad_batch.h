#pragma once

#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/internal/gl_objects.h"
#include "platform/render/internal/shader_program.h"
#include "platform/render/internal/stream_buffer.h"

namespace platform {

/// A corner of a textured quad: where it is and where it lies across the whole quad (0..1,
/// which is also its texture coordinate).
struct QuadVertex {
    glm::vec3 position;
    glm::vec2 local;
};

/// A pixel rectangle in GL's window coordinates (origin bottom-left) that a draw is cut to.
struct ScissorBox {
    int x, y, w, h;
};

/// Collects tinted, textured triangles (UI items, world-space text) for one upload and draws
/// them in the order added. Internal to the renderer.
class QuadBatch {
  public:
    bool Init(GlObjects& objects);
    void Clear();
    /// Starts a draw: the triangles appended to Vertices() until the next Begin use these
    /// settings. `size` (the whole quad in pixels) and `radius` round the corners.
    void Begin(unsigned texture, glm::vec4 color, glm::vec2 size = glm::vec2(1), float radius = 0,
               std::optional<ScissorBox> scissor = std::nullopt);
    /// A solid opaque rectangle of whole pixels, in its place among the draws: written by a
    /// clear of the box, which a CPU rasteriser does far faster than shading the pixels.
    void Fill(ScissorBox box, glm::vec4 color);
    std::vector<QuadVertex>& Vertices() { return vertices_; }
    /// Uploads everything and draws it through `matrix`.
    void Flush(const glm::mat4& matrix);

  private:
    struct Draw {
        size_t first;
        unsigned texture;
        glm::vec4 color;
        glm::vec2 size;
        float radius;
        std::optional<ScissorBox> scissor;
        bool fill = false;  // a Fill: the scissor box cleared to the colour
    };

    ShaderProgram program_;
    int matrix_ = -1, texture_ = -1, color_ = -1, size_ = -1, radius_ = -1;
    StreamBuffer buffer_;
    std::vector<QuadVertex> vertices_;
    std::vector<Draw> draws_;
};

}  // namespace platform
