#pragma once

#include <vector>

#include "platform/render/internal/font_library.h"
#include "platform/render/internal/quad_batch.h"
#include "platform/render/internal/sprite_cache.h"
#include "platform/render/internal/text_texture_cache.h"
#include "platform/render/internal/ui_geometry.h"
#include "platform/render/render_frame.h"

namespace platform {

/// Everything the UI pass needs besides the items. Internal to the renderer.
struct UiContext {
    int width = 0;  // drawable pixels
    int height = 0;
    float scale = 1;  // drawable pixels per window pixel
    uint64_t frame = 0;
    unsigned blankTexture = 0;
};

/// Draws the frame's UI items in list order over the scene, in window pixels with the origin
/// at the top left. Internal to the renderer.
class UiPass {
  public:
    UiPass(FontLibrary& fonts, TextTextureCache& texts, SpriteCache& sprites)
        : fonts_(fonts), texts_(texts), sprites_(sprites) {}

    void Draw(const std::vector<UiDraw>& items, const UiContext& context, QuadBatch& quads);

  private:
    void AddQuad(const UiQuadDraw& q, const UiContext& context, QuadBatch& quads);
    void AddText(const UiTextDraw& t, const UiContext& context, QuadBatch& quads);
    /// One line of `t` at `size` in `rect` (window pixels, top-left origin).
    void AddLine(const UiTextDraw& t, const std::string& line, int size, UiRect rect,
                 const UiContext& context, QuadBatch& quads);
    /// `t`'s words in lines no wider than `maxWidth` at `size`.
    std::vector<std::string> WrapLines(const UiTextDraw& t, int size, float maxWidth);
    void AddImage(const TextTexture& tex, glm::vec2 topLeft, glm::vec4 color,
                  std::optional<ScissorBox> clip, QuadBatch& quads);

    FontLibrary& fonts_;
    TextTextureCache& texts_;
    SpriteCache& sprites_;
    std::vector<UiVertex> geometry_;
};

}  // namespace platform
