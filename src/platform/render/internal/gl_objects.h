#pragma once

#include "platform/render/render_stats.h"

namespace platform {

/// Creates and deletes GL object names, counting every creation so that tests can check that
/// steady frames reuse what they have. Internal to the renderer; names are plain unsigned ints
/// (GLuint) so that this header needs no GL header.
class GlObjects {
  public:
    unsigned NewTexture();
    unsigned NewBuffer();
    unsigned NewVertexArray();
    unsigned NewFramebuffer();
    unsigned NewRenderbuffer();

    /// Each deletes the object if the name is not 0, then sets the name to 0.
    static void DeleteTexture(unsigned& name);
    static void DeleteBuffer(unsigned& name);
    static void DeleteVertexArray(unsigned& name);
    static void DeleteFramebuffer(unsigned& name);
    static void DeleteRenderbuffer(unsigned& name);

    /// The creation counters (the cache and frame fields are left for the renderer to fill).
    const RenderStats& Created() const { return created_; }

  private:
    RenderStats created_;
};

}  // namespace platform
