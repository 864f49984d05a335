#pragma once

#include <cstdint>
#include <string>

#include "platform/render/internal/gl_objects.h"
#include "platform/render/internal/mipmap_maker.h"
#include "platform/render/internal/usage_cache.h"

namespace platform {

/// A PNG on the GPU, premultiplied by its alpha.
struct SpriteTexture {
    unsigned texture = 0;  // 0 when the file could not be read
    int width = 0;
    int height = 0;
};

/// UI images loaded from files on first use and deleted when unused for a while.
/// Internal to the renderer.
class SpriteCache {
  public:
    explicit SpriteCache(GlObjects& objects) : objects_(objects) {}
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    /// nullptr when the file is missing or not an image (logged once per path), and for an
    /// image not loaded yet while loading is held.
    const SpriteTexture* Get(const std::string& path, uint64_t frame);
    /// While held, images not yet loaded are left out rather than loaded (see WarmUp).
    void Hold(bool held) { held_ = held; }
    /// Makes and deletes one small image as the cache makes its textures, whole-power-of-two
    /// sized or not: a CPU driver compiles its mipmap code for a kind of texture the first time
    /// it makes one, which costs a frame of its own.
    void WarmUp(bool powerOfTwo);
    void Evict(uint64_t frame);
    size_t Size() const { return cache_.Size(); }

    /// Mipmaps made by `maker` rather than by the driver (null: by the driver).
    void UseMipmapMaker(MipmapMaker* maker) { mipmapMaker_ = maker; }

  private:
    SpriteTexture Load(const std::string& path);
    SpriteTexture Upload(unsigned char* pixels, int width, int height);

    GlObjects& objects_;
    UsageCache<std::string, SpriteTexture> cache_;
    bool held_ = false;
    MipmapMaker* mipmapMaker_ = nullptr;
};

}  // namespace platform
