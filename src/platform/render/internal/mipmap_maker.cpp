/*
 * Fills the smaller levels of the bound texture by drawing a rectangle into each, sampling the
 * level before it. Init makes the program, a framebuffer and a vertex array once. Make then notes
 * the GL state it is about to change, walks down the levels, and puts that state back. If a level
 * cannot be drawn into, glGenerateMipmap does the whole chain instead.
 */
#include "platform/render/internal/mipmap_maker.h"

#include <algorithm>
#include <iterator>

#include <epoxy/gl.h>

#include "platform/render/internal/warn_once.h"

namespace platform {
namespace {

// A rectangle over the whole level, its corners from the vertex number, the texture read at
// the same place of the level above, without perspective, as the driver's own copy reads it.
constexpr const char* kVertex = R"(
noperspective out vec2 place;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    place = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// When a side halves evenly, each new pixel's centre falls on the corner shared by four texels
// above, so linear filtering averages those four equally.
constexpr const char* kFragment = R"(
uniform sampler2D above;
noperspective in vec2 place;
out vec4 color;
void main() {
    color = texture(above, place);
}
)";

}  // namespace

MipmapMaker::~MipmapMaker() {
    GlObjects::DeleteFramebuffer(framebuffer_);
    GlObjects::DeleteVertexArray(vertexArray_);
}

bool MipmapMaker::Init(GlObjects& objects) {
    if (!program_.Build("mipmap", kVertex, kFragment)) return false;
    above_ = program_.Location("above");
    framebuffer_ = objects.NewFramebuffer();
    // Has no attributes, as the corners come from gl_VertexID, but a core profile will not draw
    // without a vertex array bound.
    vertexArray_ = objects.NewVertexArray();
    return true;
}

// Expects the texture on the active unit, with level 0 already filled.
void MipmapMaker::Make(int width, int height) {
    GLint texture = 0, unit = GL_TEXTURE0, drawFramebuffer = 0, readFramebuffer = 0, program = 0,
          vertexArray = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLboolean colorMask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    // Any of these, left on by the caller, could clip, drop or mix the pixels written to a level.
    const GLenum switches[] = {GL_BLEND, GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_CULL_FACE,
                               GL_STENCIL_TEST};
    GLboolean enabled[std::size(switches)];
    for (size_t i = 0; i < std::size(switches); ++i) {
        enabled[i] = glIsEnabled(switches[i]);
        glDisable(switches[i]);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    // Counts halvings of the longer side: 200x50 gives 200, 100, 50, 25, 12, 6, 3, 1, so 8 levels.
    int levels = 1;
    for (int size = std::max(width, height); size > 1; size /= 2) ++levels;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    program_.Use();
    // A sampler uniform takes the unit's number, not its enum: GL_TEXTURE2 becomes 2.
    glUniform1i(above_, unit - GL_TEXTURE0);
    glBindVertexArray(vertexArray_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    int w = width, h = height;
    bool failed = false;
    for (int level = 1; level < levels; ++level) {
        // The shorter side reaches 1 first and stays there: 200x50 ends with 3x1 and then 1x1.
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // reads the level above alone, writes this one
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, level - 1);
        // Sampling a level while drawing into it is undefined in GL, so the range is pinned to the
        // one being read.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level - 1);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               GLuint(texture), level);
        if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            failed = true;  // the driver makes them after all
            break;
        }
        glViewport(0, 0, w, h);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    // Detached so that the framebuffer does not keep the texture's storage alive after its owner
    // deletes it.
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    // Has to come before the fallback, because glGenerateMipmap starts from the base level.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // 1000 is GL's default, which puts no limit on the levels used.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
    if (failed) {
        WarnOnce("Renderer: mipmaps cannot be drawn on this driver; the driver makes them");
        glGenerateMipmap(GL_TEXTURE_2D);
    }

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
    glUseProgram(GLuint(program));
    glBindVertexArray(GLuint(vertexArray));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    // Switches that were off need nothing, as all were turned off above.
    for (size_t i = 0; i < std::size(switches); ++i)
        if (enabled[i]) glEnable(switches[i]);
}

}  // namespace platform
