#pragma once

#include <compare>
#include <cstdint>
#include <string>

#include "platform/render/internal/font_library.h"
#include "platform/render/internal/gl_objects.h"
#include "platform/render/internal/mipmap_maker.h"
#include "platform/render/internal/usage_cache.h"

namespace platform {

/// What a text texture shows: the text and how it is set.
struct TextKey {
    FontFace face = FontFace::Latin;
    bool bold = true;
    int pixelSize = 32;
    int outline = 0;         // pixels the glyphs are grown by (for outlines under UI text)
    bool mipmapped = false;  // box labels and world text are seen small and at slants
    std::string text;
    bool dropShadow = false;  // box labels: their drop shadow baked beside the ink
    auto operator<=>(const TextKey&) const = default;
};

/// A text image on the GPU. Sampling gives premultiplied white: tint it in the shader. With
/// a drop shadow, alpha is the ink and red, green and blue are the shadow's coverage.
struct TextTexture {
    unsigned texture = 0;  // 0 when the text could not be drawn
    int width = 0;
    int height = 0;
    FontMetrics metrics;  // of the font at the texture's size
};

/// Text textures cached by how they look, so a score shown every frame is drawn once.
/// Textures nothing has used for a while are deleted. Internal to the renderer.
class TextTextureCache {
  public:
    TextTextureCache(FontLibrary& fonts, GlObjects& objects) : fonts_(fonts), objects_(objects) {}
    ~TextTextureCache();
    TextTextureCache(const TextTextureCache&) = delete;
    TextTextureCache& operator=(const TextTextureCache&) = delete;

    /// The texture for `key`, made on first use; nullptr when it cannot be drawn (the failure is
    /// remembered, so it is logged once), and for a mipmapped text not made yet while those
    /// are held.
    const TextTexture* Get(const TextKey& key, uint64_t frame);
    /// While held, mipmapped texts not yet made are left out rather than made. They are made
    /// in the images' format (SpriteCache), whose warm-up covers their mipmaps too.
    void HoldMipmapped(bool held) { mipmappedHeld_ = held; }
    /// Deletes textures unused for a few seconds of frames.
    void Evict(uint64_t frame);
    /// The anisotropic filtering of mipmapped texts (1: off, as the driver allows). A change
    /// drops the cache: the texts are made again as they are next used.
    void SetAnisotropy(float level);
    size_t Size() const { return cache_.Size(); }

    /// Mipmaps made by `maker` rather than by the driver (null: by the driver).
    void UseMipmapMaker(MipmapMaker* maker) { mipmapMaker_ = maker; }

  private:
    TextTexture Make(const TextKey& key);
    // A texture of `width` x `height` texels, two bytes each with a drop shadow, else one
    // (ink and shadow, or coverage).
    unsigned Upload(const uint8_t* texels, int width, int height, bool dropShadow, bool mipmapped);

    FontLibrary& fonts_;
    GlObjects& objects_;
    UsageCache<TextKey, TextTexture> cache_;
    bool anisotropyAvailable_ = false;
    float anisotropy_ = 4.0f;
    bool queried_ = false;
    bool mipmappedHeld_ = false;
    int maxTextureSize_ = 2048;
    MipmapMaker* mipmapMaker_ = nullptr;
};

}  // namespace platform
