#pragma once

#include <cstddef>
#include <initializer_list>

#include "platform/render/internal/gl_objects.h"

namespace platform {

/// One float vertex attribute: shader location, number of floats, byte offset in the vertex.
struct VertexAttribute {
    unsigned location;
    int components;
    size_t offset;
};

/// A vertex array and buffer whose contents are replaced every frame (ribbons, particles, UI).
/// The GL objects are made once; the storage only grows, so a steady frame allocates nothing.
/// Internal to the renderer.
class StreamBuffer {
  public:
    StreamBuffer() = default;
    ~StreamBuffer();
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    void Create(GlObjects& objects, size_t stride, std::initializer_list<VertexAttribute> layout);
    /// Replaces the contents and leaves the vertex array bound.
    void Upload(const void* data, size_t bytes);
    void Bind() const;

  private:
    unsigned vertexArray_ = 0;
    unsigned buffer_ = 0;
    size_t capacity_ = 0;
};

}  // namespace platform
