/*
 * Owns the off-screen framebuffer that a frame is drawn into and brings its image to the window or
 * to memory. Resize builds it, first with samples and then without; Begin binds it; Copy resolves
 * the samples and blits to the window. Read takes the resolved image, so with multisampling it
 * sees what the last Copy left there. Without samples resolve_ is the same name as draw_, which is
 * how Copy and Destroy know that there is no second framebuffer.
 */
#include "platform/render/internal/frame_target.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <epoxy/gl.h>

#include "platform/log/log.h"

namespace platform {
namespace {

// Leaves the new renderbuffer bound; Build unbinds it at its end.
unsigned MakeRenderbuffer(GlObjects& objects, int samples, GLenum format, int width, int height) {
    unsigned name = objects.NewRenderbuffer();
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    if (samples > 0) {
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    } else {
        glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    }
    return name;
}

}  // namespace

FrameTarget::~FrameTarget() {
    Destroy();
}

bool FrameTarget::Resize(GlObjects& objects, int width, int height, int wantedSamples) {
    if (width <= 0 || height <= 0) return Ready();
    // Compares the samples asked for, not those obtained: with 8 wanted and 4 allowed, a test
    // against samples_ would rebuild the target on every call.
    if (Ready() && width == width_ && height == height_ && wantedSamples == wanted_) return true;
    Destroy();
    width_ = width;
    height_ = height;
    wanted_ = wantedSamples;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // A result of 1 skips the multisampled attempt below and goes straight to the plain target.
    int samples = std::min(wantedSamples, int(maxSamples));
    // Multisampling is a nicety: when the driver refuses it, draw without.
    if (samples > 1 && Build(objects, samples)) return true;
    // Clears what a failed attempt left. Destroy also zeroes the size, which Build reads, so it is
    // set again before the second try.
    Destroy();
    width_ = width;
    height_ = height;
    wanted_ = wantedSamples;
    if (Build(objects, 0)) return true;
    Log::Error("Renderer: cannot create a " + std::to_string(width) + "x" + std::to_string(height) +
               " frame target");
    // Leaves draw_ at 0, so Ready is false and the next Resize tries again even at the same size.
    Destroy();
    return false;
}

// Needs width_ and height_ set beforehand. On failure the objects made so far stay in the members
// for Resize to destroy.
bool FrameTarget::Build(GlObjects& objects, int samples) {
    samples_ = samples;
    draw_ = objects.NewFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, draw_);
    drawColor_ = MakeRenderbuffer(objects, samples, GL_RGBA8, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, drawColor_);
    // Depth takes the same sample count as colour; GL calls a framebuffer with differing counts
    // incomplete.
    drawDepth_ = MakeRenderbuffer(objects, samples, GL_DEPTH24_STENCIL8, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              drawDepth_);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete && samples > 0) {
        // The resolve target holds colour alone, as nothing is drawn into it with a depth test.
        resolve_ = objects.NewFramebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, resolve_);
        resolveColor_ = MakeRenderbuffer(objects, 0, GL_RGBA8, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  resolveColor_);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    } else {
        resolve_ = draw_;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (!complete) samples_ = 0;
    return complete;
}

void FrameTarget::Destroy() {
    // Compared before draw_ is zeroed, so that a name shared by both is deleted once.
    if (resolve_ != draw_) GlObjects::DeleteFramebuffer(resolve_);
    resolve_ = 0;
    GlObjects::DeleteFramebuffer(draw_);
    GlObjects::DeleteRenderbuffer(drawColor_);
    GlObjects::DeleteRenderbuffer(drawDepth_);
    GlObjects::DeleteRenderbuffer(resolveColor_);
    width_ = height_ = samples_ = 0;
}

void FrameTarget::Begin() const {
    glBindFramebuffer(GL_FRAMEBUFFER, draw_);
    glViewport(0, 0, width_, height_);
}

void FrameTarget::Copy(unsigned windowFramebuffer, int width, int height) const {
    // Resolving into an image of our own, rather than straight into the window, leaves a
    // single-sampled copy for Read.
    if (resolve_ != draw_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, draw_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolve_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, windowFramebuffer);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Binds the window for both reading and drawing, which the blits had set apart.
    glBindFramebuffer(GL_FRAMEBUFFER, windowFramebuffer);
}

std::vector<uint8_t> FrameTarget::Read(int& width, int& height) const {
    width = height = 0;
    if (!Ready()) return {};
    size_t rowBytes = size_t(width_) * 4;
    std::vector<uint8_t> bottomUp(rowBytes * size_t(height_));
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    // GL refuses glReadPixels on a multisampled framebuffer, hence resolve_ and not draw_.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolve_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // 4 is GL's default packing.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
    // GL counts rows from the bottom; images are stored from the top.
    std::vector<uint8_t> topDown(bottomUp.size());
    // With three rows, row 0 takes GL's row 2, row 1 stays and row 2 takes row 0.
    for (int y = 0; y < height_; ++y) {
        std::memcpy(topDown.data() + size_t(y) * rowBytes,
                    bottomUp.data() + size_t(height_ - 1 - y) * rowBytes, rowBytes);
    }
    width = width_;
    height = height_;
    return topDown;
}

}  // namespace platform
