#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/render/internal/blob_shadow.h"
#include "platform/render/internal/gl_objects.h"
#include "platform/render/internal/scene_view.h"
#include "platform/render/internal/shader_program.h"
#include "platform/render/internal/stream_buffer.h"
#include "platform/render/internal/text_texture_cache.h"
#include "platform/render/render_frame.h"

namespace platform {

/// Draws the frame's boxes with their labels, and the blob shadows under them.
/// Internal to the renderer.
class BoxPass {
  public:
    BoxPass() = default;
    ~BoxPass();
    BoxPass(const BoxPass&) = delete;
    BoxPass& operator=(const BoxPass&) = delete;

    bool Init(GlObjects& objects, unsigned blankTexture, bool highlights);
    /// The unit cube every box is drawn from: positions at location 0, normals at 1, 36
    /// indices, counter-clockwise seen from outside.
    unsigned CubeArray() const { return cubeArray_; }
    /// Switches between the box shader with highlights and the cheaper one without.
    bool SetHighlights(bool highlights);
    /// Glossy boxes draw every box with the full tier's light (a reflected sky, the cube sides'
    /// occlusion at the board, with `shadows` the sun's shadow map); off, the shaders above.
    bool SetLighting(bool glossy, bool shadows);
    /// Boxes with full alpha, depth written.
    void DrawOpaque(const std::vector<BoxDraw>& boxes, const SceneView& view,
                    TextTextureCache& texts);
    /// Blob shadows: after the opaque boxes, before anything see-through.
    void DrawShadows(const RenderFrame& frame, const SceneView& view);
    /// See-through boxes, farthest first.
    void DrawTransparent(const RenderFrame& frame, const SceneView& view, TextTextureCache& texts);

  private:
    struct Locations {
        int model, viewProjection, normalMatrix, scale, bevel, color, labelColor, label, hasLabel,
            leftHanded, labelSize, labelCapCentre, toLight, cameraPosition, sunColor, skyColor,
            groundColor;
    };
    /// The glossy shader's own uniforms.
    struct LitLocations {
        int envSky, envHorizon, envFloor, gloss, surfaceY, shadowMap, lightMatrix, faceOcclusion;
    };
    /// One variant of the box shader and where its uniforms are.
    struct BoxProgram {
        ShaderProgram program;
        Locations at{};
        LitLocations lit{};
        bool Build(const char* name, const std::string& fragment);
    };

    bool BuildBoxPrograms(bool highlights);
    void BeginBoxes(const SceneView& view);
    void UseProgram(const BoxProgram& program);
    void DrawBox(const BoxDraw& box, const SceneView& view, TextTextureCache& texts,
                 float surfaceY = kNoSurface, const std::array<float, 6>& faces = {});
    static constexpr float kNoSurface = -1e6f;
    void SetLabel(const BoxDraw& box, glm::vec3 scale, const SceneView& view,
                  TextTextureCache& texts);

    BoxProgram boxProgram_;
    /// Without highlights, boxes without a label (the board and its walls, most of the screen)
    /// are drawn by a shader that reads no label at all; with them, `boxProgram_` draws all.
    BoxProgram plainProgram_;
    /// The full tier's light for every box, when glossy.
    BoxProgram litProgram_;
    bool glossy_ = false;
    bool litShadows_ = false;
    std::vector<float> surfaceY_;
    std::vector<std::array<float, 6>> faceOcclusion_;
    const BoxProgram* current_ = nullptr;
    bool highlights_ = true;
    unsigned cubeArray_ = 0, cubeVertices_ = 0, cubeIndices_ = 0;
    unsigned blankTexture_ = 0;
    ShaderProgram blobProgram_;
    int blobViewProjection_ = -1;
    StreamBuffer blobBuffer_;
    std::vector<BlobVertex> blobVertices_;
    std::vector<size_t> order_;
    std::vector<float> depth_;
};

}  // namespace platform
