/*
 * Turns image files into premultiplied, mipmapped GL textures and keeps them by path. Get looks a
 * path up and, on a miss, has Load decode the file and pass its pixels to Upload. WarmUp runs the
 * same Upload on a made-up image and leaves the cache alone. Callers pass the frame number that
 * Evict later measures disuse against.
 */
#include "platform/render/internal/sprite_cache.h"

#include <epoxy/gl.h>
#include <stb_image.h>

#include <vector>

#include "platform/log/log.h"

namespace platform {
namespace {

constexpr uint64_t kUnusedFrames = 600;
constexpr size_t kMaxSprites = 256;

void Release(SpriteTexture& s) {
    GlObjects::DeleteTexture(s.texture);
}

// Premultiplying keeps linear filtering from bleeding the colour of fully transparent pixels
// (often black) into an image's soft edges.
void Premultiply(unsigned char* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        unsigned char* p = pixels + i * 4;
        unsigned a = p[3];
        // Adding 127 rounds to nearest: colour 100 at alpha 127 gives 12827 / 255 = 50, where
        // plain division gives 49.
        for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>((p[c] * a + 127) / 255);
    }
}

}  // namespace

SpriteCache::~SpriteCache() {
    cache_.Clear(Release);
}

const SpriteTexture* SpriteCache::Get(const std::string& path, uint64_t frame) {
    SpriteTexture* found = cache_.Find(path, frame);
    // Returning before Insert leaves no entry, so the path can still load once the hold ends.
    if (!found && held_) return nullptr;
    // A failed load is stored too, with texture 0, which keeps later calls from reading the file
    // again.
    if (!found) found = &cache_.Insert(path, Load(path), frame, Release);
    return found->texture ? found : nullptr;
}

void SpriteCache::Evict(uint64_t frame) {
    cache_.Evict(frame, kUnusedFrames, kMaxSprites, Release);
}

void SpriteCache::WarmUp(bool powerOfTwo) {
    const int size = powerOfTwo ? 4 : 3;
    std::vector<unsigned char> pixels(size_t(size) * size * 4, 255);
    SpriteTexture made = Upload(pixels.data(), size, size);
    Release(made);
}

SpriteTexture SpriteCache::Load(const std::string& path) {
    int width = 0, height = 0, channels = 0;
    // The final 4 forces RGBA whatever the file holds, as Premultiply steps four bytes a pixel.
    unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!pixels) {
        Log::Warning("Renderer: cannot read image \"" + path + "\" (" + stbi_failure_reason() +
                     "); drawing a plain quad");
        return {};
    }
    SpriteTexture result = Upload(pixels, width, height);
    stbi_image_free(pixels);
    return result;
}

SpriteTexture SpriteCache::Upload(unsigned char* pixels, int width, int height) {
    SpriteTexture result;
    // Works in place, so the caller's pixels are changed.
    Premultiply(pixels, size_t(width) * size_t(height));
    result.width = width;
    result.height = height;
    result.texture = objects_.NewTexture();
    glBindTexture(GL_TEXTURE_2D, result.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (mipmapMaker_)
        mipmapMaker_->Make(width, height);
    else
        glGenerateMipmap(GL_TEXTURE_2D);
    // This filter needs the whole mipmap chain made above; without it the texture is incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return result;
}

}  // namespace platform
