#include "platform/render/internal/stream_buffer.h"

#include <algorithm>

#include <epoxy/gl.h>

namespace platform {

StreamBuffer::~StreamBuffer() {
    GlObjects::DeleteBuffer(buffer_);
    GlObjects::DeleteVertexArray(vertexArray_);
}

void StreamBuffer::Create(GlObjects& objects, size_t stride,
                          std::initializer_list<VertexAttribute> layout) {
    vertexArray_ = objects.NewVertexArray();
    buffer_ = objects.NewBuffer();
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    for (const VertexAttribute& a : layout) {
        glEnableVertexAttribArray(a.location);
        glVertexAttribPointer(a.location, a.components, GL_FLOAT, GL_FALSE, GLsizei(stride),
                              reinterpret_cast<const void*>(a.offset));
    }
    glBindVertexArray(0);
}

void StreamBuffer::Upload(const void* data, size_t bytes) {
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    if (bytes > capacity_) capacity_ = std::max(bytes, capacity_ * 2);
    // Respecifying the whole store each frame (orphaning) lets the driver hand out fresh
    // memory instead of waiting for the GPU to finish reading last frame's vertices.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity_), nullptr, GL_STREAM_DRAW);
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), data);
}

void StreamBuffer::Bind() const {
    glBindVertexArray(vertexArray_);
}

}  // namespace platform
