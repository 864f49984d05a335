#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/internal/gl_objects.h"

namespace platform {

/// Where a frame is drawn: a multisampled colour and depth target (as many samples as the
/// quality asks and the driver allows, or plain), resolved into a single-sampled image that is
/// copied to the window and kept for reading back. Internal to the renderer.
class FrameTarget {
  public:
    FrameTarget() = default;
    ~FrameTarget();
    FrameTarget(const FrameTarget&) = delete;
    FrameTarget& operator=(const FrameTarget&) = delete;

    /// (Re)creates the images at this size with up to `wantedSamples` samples (0: none). False
    /// (and a log line) when no usable target can be made; zero sizes (a minimised window)
    /// keep the old target.
    bool Resize(GlObjects& objects, int width, int height, int wantedSamples);
    /// Binds the target for drawing and sets the viewport.
    void Begin() const;
    /// Resolves the samples and copies the image to `windowFramebuffer`.
    void Finish(unsigned windowFramebuffer) const { Copy(windowFramebuffer, width_, height_); }
    /// The same for one pixel, before the first frame: a CPU driver compiles its copy when it
    /// first runs, anew at every start (30 ms on a quiet machine, over 100 on a loaded one),
    /// which then falls in the window's start-up rather than in its first frame.
    void Prime(unsigned windowFramebuffer) const { Copy(windowFramebuffer, 1, 1); }
    /// The resolved image as RGBA rows, top row first; empty before the first frame.
    std::vector<uint8_t> Read(int& width, int& height) const;

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Samples() const { return samples_; }
    bool Ready() const { return draw_ != 0; }

  private:
    bool Build(GlObjects& objects, int samples);
    void Copy(unsigned windowFramebuffer, int width, int height) const;
    void Destroy();

    unsigned draw_ = 0, drawColor_ = 0, drawDepth_ = 0;  // what the scene is drawn into
    unsigned resolve_ = 0, resolveColor_ = 0;  // single-sampled copy; == draw_ without MSAA
    int width_ = 0, height_ = 0, samples_ = 0, wanted_ = -1;
};

}  // namespace platform
