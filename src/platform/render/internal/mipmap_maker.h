#pragma once

#include "platform/render/internal/gl_objects.h"
#include "platform/render/internal/shader_program.h"

namespace platform {

/// Makes a texture's mipmaps by drawing each level from the one above it, as a CPU driver's
/// own mipmap making does (linear filtering between the texels of the level above), with a
/// program of the renderer's: the driver keeps the code it compiles for that program between
/// runs, while what it compiles for its own mipmap making is compiled anew at every start, a
/// frame's worth of time per kind of texture. Leaves the GL state as it found it. Internal to
/// the renderer.
class MipmapMaker {
  public:
    MipmapMaker() = default;
    ~MipmapMaker();
    MipmapMaker(const MipmapMaker&) = delete;
    MipmapMaker& operator=(const MipmapMaker&) = delete;

    bool Init(GlObjects& objects);
    /// Fills levels 1 and below of the RGBA8 texture bound to GL_TEXTURE_2D (`width` x
    /// `height` at level 0).
    void Make(int width, int height);

  private:
    ShaderProgram program_;
    int above_ = -1;  // the level read, as a texture unit
    unsigned framebuffer_ = 0;
    unsigned vertexArray_ = 0;
};

}  // namespace platform
