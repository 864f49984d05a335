#pragma once

#include "platform/render/render_frame.h"

namespace platform {

class Scene;

/// Describes what the scene's active objects show, seen through its main camera: boxes with
/// their face numbers, world texts, trails, aiming lines and particles. The interface layer
/// adds its own items afterwards. `out` is reused frame to frame so its buffers stay allocated.
void BuildRenderFrame(Scene& scene, RenderFrame& out);

}  // namespace platform
