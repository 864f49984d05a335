/*
 * Records textured triangles and solid rectangles as a list of draws over one shared vertex array,
 * then uploads that array once and issues the draws in order. Each draw keeps only the index of
 * its first vertex, so callers begin a draw before appending its triangles. Flushing empties both
 * lists, while the program and buffer from Init are kept for the next batch.
 */
#include "platform/render/internal/quad_batch.h"

#include <epoxy/gl.h>

#include "platform/render/internal/shader_sources.h"

namespace platform {

bool QuadBatch::Init(GlObjects& objects) {
    if (!program_.Build("quad", kQuadVertexShader, kQuadFragmentShader)) return false;
    matrix_ = program_.Location("uMatrix");
    texture_ = program_.Location("uTexture");
    color_ = program_.Location("uColor");
    size_ = program_.Location("uSize");
    radius_ = program_.Location("uRadius");
    buffer_.Create(objects, sizeof(QuadVertex),
                   {{0, 3, offsetof(QuadVertex, position)}, {1, 2, offsetof(QuadVertex, local)}});
    return true;
}

void QuadBatch::Clear() {
    vertices_.clear();
    draws_.clear();
}

void QuadBatch::Begin(unsigned texture, glm::vec4 color, glm::vec2 size, float radius,
                      std::optional<ScissorBox> scissor) {
    draws_.push_back({vertices_.size(), texture, color, size, radius, scissor});
}

void QuadBatch::Fill(ScissorBox box, glm::vec4 color) {
    // The start index also closes the draw before it. Triangles appended after a fill need a new
    // Begin, since Flush draws none for the fill itself.
    draws_.push_back({vertices_.size(), 0, color, glm::vec2(0), 0, box, true});
}

void QuadBatch::Flush(const glm::mat4& matrix) {
    if (draws_.empty()) {
        Clear();
        return;
    }
    program_.Use();
    ShaderProgram::Set(matrix_, matrix);
    ShaderProgram::Set(texture_, 0);
    glActiveTexture(GL_TEXTURE0);
    buffer_.Upload(vertices_.data(), vertices_.size() * sizeof(QuadVertex));
    for (size_t i = 0; i < draws_.size(); ++i) {
        const Draw& d = draws_[i];
        if (d.fill) {
            // glScissor rejects a negative width or height and keeps the old box, so the clear
            // would hit the wrong pixels.
            if (d.scissor->w <= 0 || d.scissor->h <= 0) continue;
            glEnable(GL_SCISSOR_TEST);
            glScissor(d.scissor->x, d.scissor->y, d.scissor->w, d.scissor->h);
            glClearColor(d.color.r, d.color.g, d.color.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
            continue;
        }
        // Starts of 0, 6 and 6 with 12 vertices in all give counts of 6, 0 and 6, and the empty
        // draw is skipped.
        size_t end = i + 1 < draws_.size() ? draws_[i + 1].first : vertices_.size();
        if (end <= d.first) continue;
        ShaderProgram::Set(color_, d.color);
        ShaderProgram::Set(size_, d.size);
        ShaderProgram::Set(radius_, d.radius);
        glBindTexture(GL_TEXTURE_2D, d.texture);
        if (d.scissor) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(d.scissor->x, d.scissor->y, d.scissor->w, d.scissor->h);
        }
        glDrawArrays(GL_TRIANGLES, GLint(d.first), GLsizei(end - d.first));
        if (d.scissor) glDisable(GL_SCISSOR_TEST);
    }
    Clear();
}

}  // namespace platform
