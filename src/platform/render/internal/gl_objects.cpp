/*
 * Generates and deletes GL names one at a time, which needs a current GL context. Each New method
 * raises its own counter in created_, and deleting never lowers one, so the counters are running
 * totals and not the number of live objects.
 */
#include "platform/render/internal/gl_objects.h"

#include <epoxy/gl.h>

namespace platform {

unsigned GlObjects::NewTexture() {
    GLuint name = 0;
    // This only reserves a name; the texture takes shape when the name is first bound.
    glGenTextures(1, &name);
    ++created_.texturesCreated;
    return name;
}

unsigned GlObjects::NewBuffer() {
    GLuint name = 0;
    glGenBuffers(1, &name);
    ++created_.buffersCreated;
    return name;
}

unsigned GlObjects::NewVertexArray() {
    GLuint name = 0;
    glGenVertexArrays(1, &name);
    ++created_.vertexArraysCreated;
    return name;
}

unsigned GlObjects::NewFramebuffer() {
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    ++created_.framebuffersCreated;
    return name;
}

unsigned GlObjects::NewRenderbuffer() {
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    ++created_.renderbuffersCreated;
    return name;
}

void GlObjects::DeleteTexture(unsigned& name) {
    if (name) glDeleteTextures(1, &name);
    // A repeated delete through this variable does nothing, but other copies of the name keep
    // their old value.
    name = 0;
}

void GlObjects::DeleteBuffer(unsigned& name) {
    if (name) glDeleteBuffers(1, &name);
    name = 0;
}

void GlObjects::DeleteVertexArray(unsigned& name) {
    if (name) glDeleteVertexArrays(1, &name);
    name = 0;
}

void GlObjects::DeleteFramebuffer(unsigned& name) {
    if (name) glDeleteFramebuffers(1, &name);
    name = 0;
}

void GlObjects::DeleteRenderbuffer(unsigned& name) {
    if (name) glDeleteRenderbuffers(1, &name);
    name = 0;
}

}  // namespace platform
