#include "platform/render/internal/text_texture_cache.h"

#include <epoxy/gl.h>

#include "platform/render/internal/label_shadow.h"
#include "platform/render/internal/warn_once.h"

namespace platform {
namespace {

// About five seconds at 60 frames a second: long enough for a label to come back after a
// brief absence, short enough that the scores of a long game do not pile up.
constexpr uint64_t kUnusedFrames = 300;
constexpr size_t kMaxTextures = 1024;

void Release(TextTexture& t) {
    GlObjects::DeleteTexture(t.texture);
}

}  // namespace

TextTextureCache::~TextTextureCache() {
    cache_.Clear(Release);
}

const TextTexture* TextTextureCache::Get(const TextKey& key, uint64_t frame) {
    TextTexture* found = cache_.Find(key, frame);
    if (!found && mipmappedHeld_ && key.mipmapped) return nullptr;
    if (!found) found = &cache_.Insert(key, Make(key), frame, Release);
    return found->texture ? found : nullptr;
}

void TextTextureCache::Evict(uint64_t frame) {
    cache_.Evict(frame, kUnusedFrames, kMaxTextures, Release);
}

void TextTextureCache::SetAnisotropy(float level) {
    if (level == anisotropy_) return;
    anisotropy_ = level;
    cache_.Clear(Release);
}

TextTexture TextTextureCache::Make(const TextKey& key) {
    if (!queried_) {
        queried_ = true;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
        anisotropyAvailable_ = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                               epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
    }
    TextTexture result;
    TextImage image;
    if (!fonts_.Render(key.text, key.pixelSize, key.face, key.bold, key.outline, image))
        return result;
    if (image.width > maxTextureSize_ || image.height > maxTextureSize_) {
        WarnOnce("Renderer: text too long for one texture, not drawn: \"" + key.text + "\"");
        return result;
    }
    std::vector<uint8_t> shadowed;
    if (key.dropShadow) {
        shadowed = InkWithDropShadow(image, kLabelShadowOffset * float(image.height));
        if (shadowed.empty()) {
            WarnOnce("Renderer: text image broken, not drawn: \"" + key.text + "\"");
            return result;
        }
    }
    result.width = image.width;
    result.height = image.height;
    result.metrics = fonts_.Metrics(key.pixelSize, key.face, key.bold);

    result.texture = Upload(key.dropShadow ? shadowed.data() : image.coverage.data(), image.width,
                            image.height, key.dropShadow, key.mipmapped);
    return result;
}

unsigned TextTextureCache::Upload(const uint8_t* texels, int width, int height, bool dropShadow,
                                  bool mipmapped) {
    const unsigned texture = objects_.NewTexture();
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (mipmapped && mipmapMaker_) {
        // Where the renderer makes the mipmaps (a CPU driver), made as the images are, four
        // bytes a texel read as they are: the driver compiles the mipmap program's code once
        // for each format, and these then share the images' (the same pictures to the pixel as
        // one or two bytes a texel with a swizzle, which a GPU keeps).
        std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
        for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
            const uint8_t ink = dropShadow ? texels[i * 2] : texels[i];
            const uint8_t shade = dropShadow ? texels[i * 2 + 1] : texels[i];
            rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = shade;
            rgba[i * 4 + 3] = ink;
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba.data());
    } else if (dropShadow) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, width, height, 0, GL_RG, GL_UNSIGNED_BYTE, texels);
        const GLint swizzle[] = {GL_GREEN, GL_GREEN, GL_GREEN, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, texels);
        // Coverage read as premultiplied white, so text, sprites and solid quads share one
        // shader.
        const GLint swizzle[] = {GL_RED, GL_RED, GL_RED, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (mipmapped) {
        if (mipmapMaker_)
            mipmapMaker_->Make(width, height);
        else
            glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        if (anisotropyAvailable_ && anisotropy_ > 1.0f)
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy_);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return texture;
}

}  // namespace platform
