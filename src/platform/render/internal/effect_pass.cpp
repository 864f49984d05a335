/*
 * Turns a frame's lines, trails, particles and texts into triangles on the CPU and hands them to
 * GL. Ribbons and particles each gather their vertices in a member vector, upload it to a stream
 * buffer and draw it with one call; texts become quads in a batch the caller lends. Init has to
 * succeed before any of the draws, since it builds the programs and describes the vertex layouts.
 */
#include "platform/render/internal/effect_pass.h"

#include <algorithm>
#include <cmath>

#include <epoxy/gl.h>

#include "platform/render/internal/shader_sources.h"

namespace platform {
namespace {

// World text is seen at many sizes as it floats up; rasterise it large and mipmap it.
constexpr int kWorldTextPixelSize = 96;

// One NaN or infinite coordinate would spread to all six vertices of a particle.
bool Finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

bool EffectPass::Init(GlObjects& objects) {
    // Buffers are made only once both programs are built, so a false return leaves none behind.
    if (!ribbonProgram_.Build("ribbon", kRibbonVertexShader, kRibbonFragmentShader)) return false;
    if (!particleProgram_.Build("particle", kParticleVertexShader, kParticleFragmentShader)) {
        return false;
    }
    ribbonViewProjection_ = ribbonProgram_.Location("uViewProjection");
    particleViewProjection_ = particleProgram_.Location("uViewProjection");
    // Each entry is an attribute location, its number of floats and its byte offset; a change to
    // the struct or to the shader's inputs has to be made here too.
    ribbonBuffer_.Create(objects, sizeof(RibbonVertex),
                         {{0, 3, offsetof(RibbonVertex, position)},
                          {1, 4, offsetof(RibbonVertex, color)},
                          {2, 1, offsetof(RibbonVertex, across)}});
    particleBuffer_.Create(objects, sizeof(ParticleVertex),
                           {{0, 3, offsetof(ParticleVertex, position)},
                            {1, 2, offsetof(ParticleVertex, corner)},
                            {2, 4, offsetof(ParticleVertex, color)}});
    return true;
}

void EffectPass::DrawRibbons(const RenderFrame& frame, const SceneView& view) {
    // Clearing keeps the vector's memory, so frames of a steady size do not allocate again.
    ribbonVertices_.clear();
    for (const LineDraw& line : frame.lines) AppendLineRibbon(line, ribbonVertices_);
    for (const TrailDraw& trail : frame.trails) {
        AppendTrailRibbon(trail, view.cameraPosition, ribbonVertices_);
    }
    if (ribbonVertices_.empty()) return;
    ribbonProgram_.Use();
    ShaderProgram::Set(ribbonViewProjection_, view.viewProjection);
    ribbonBuffer_.Upload(ribbonVertices_.data(), ribbonVertices_.size() * sizeof(RibbonVertex));
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(ribbonVertices_.size()));
}

void EffectPass::DrawParticles(const RenderFrame& frame, const SceneView& view) {
    particleVertices_.clear();
    // The camera's right and up in world space are the first two rows of the view matrix.
    glm::vec3 right(view.view[0][0], view.view[1][0], view.view[2][0]);
    // glm indexes the column first, so a fixed second index walks along a row.
    glm::vec3 up(view.view[0][1], view.view[1][1], view.view[2][1]);
    // Six vertices a particle: a limit of 400 gives 2400. A negative limit is raised to 0, as
    // casting it to size_t would make it huge.
    size_t budget = size_t(std::max(0, maxParticles_)) * 6;
    for (const ParticleDraw& p : frame.particles) {
        // Only particles that were added count against the budget, and earlier ones in the list
        // win.
        if (particleVertices_.size() >= budget) break;
        // Written as a negated comparison so that a NaN size is skipped as well.
        if (!(p.size > 0) || !std::isfinite(p.size) || !Finite(p.position)) continue;
        float r = 0.5f * p.size;
        auto corner = [&](float x, float y) {
            return ParticleVertex{p.position + (right * x + up * y) * r, {x, y}, p.color};
        };
        ParticleVertex a = corner(-1, -1), b = corner(1, -1), c = corner(1, 1), d = corner(-1, 1);
        // Two triangles sharing the diagonal from a to c.
        particleVertices_.insert(particleVertices_.end(), {a, b, c, a, c, d});
    }
    if (particleVertices_.empty()) return;
    particleProgram_.Use();
    ShaderProgram::Set(particleViewProjection_, view.viewProjection);
    particleBuffer_.Upload(particleVertices_.data(),
                           particleVertices_.size() * sizeof(ParticleVertex));
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(particleVertices_.size()));
}

void EffectPass::DrawTexts(const RenderFrame& frame, const SceneView& view, TextTextureCache& texts,
                           QuadBatch& quads) {
    quads.Clear();
    for (const TextDraw3D& t : frame.texts) {
        if (t.text.empty() || !(t.height > 0) || !std::isfinite(t.height)) continue;
        // The key holds neither height nor colour, so a text that grows or fades asks for the same
        // texture each time.
        const TextTexture* tex =
            texts.Get({FontFace::Latin, true, kWorldTextPixelSize, 0, true, t.text}, view.frame);
        if (!tex || tex->metrics.capHeight <= 0) continue;
        // Scale so that capitals are `height` tall, and put their middle on the origin.
        float unitsPerPixel = t.height / tex->metrics.capHeight;
        float w = tex->width * unitsPerPixel;
        float h = tex->height * unitsPerPixel;
        // With ascent 90, capitals 70 and height 1 the top is 55/70 = 0.79; the baseline, 90/70
        // lower, lands at -0.5 and the capitals reach +0.5.
        float top = (tex->metrics.ascent - 0.5f * tex->metrics.capHeight) * unitsPerPixel;
        float left = -0.5f * w;
        auto corner = [&](float x, float y, glm::vec2 local) {
            return QuadVertex{glm::vec3(t.model * glm::vec4(x, y, 0, 1)), local};
        };
        // The image's first row is its top, so v is 0 at the top corners and 1 at the bottom ones.
        QuadVertex tl = corner(left, top, {0, 0}), tr = corner(left + w, top, {1, 0});
        QuadVertex bl = corner(left, top - h, {0, 1}), br = corner(left + w, top - h, {1, 1});
        quads.Begin(tex->texture, t.color);
        quads.Vertices().insert(quads.Vertices().end(), {tl, tr, br, tl, br, bl});
    }
    quads.Flush(view.viewProjection);
}

}  // namespace platform
