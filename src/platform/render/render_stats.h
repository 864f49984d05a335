#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

/// Counters the renderer keeps for debugging and tests: how many GL objects it has created
/// since Init (a repeated frame must not add any), and what its caches hold now.
struct RenderStats {
    uint64_t texturesCreated = 0;
    uint64_t buffersCreated = 0;
    uint64_t vertexArraysCreated = 0;
    uint64_t framebuffersCreated = 0;
    uint64_t renderbuffersCreated = 0;
    size_t cachedTextTextures = 0;
    size_t cachedSprites = 0;
    int msaaSamples = 0;  // 0 when the scene is drawn without multisampling
    uint64_t framesDrawn = 0;
};

}  // namespace platform
