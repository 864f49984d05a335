#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/render_frame.h"
#include "platform/render/render_pass_times.h"
#include "platform/render/render_quality.h"
#include "platform/render/render_stats.h"

namespace platform {

/// Draws a RenderFrame with OpenGL 3.3: lit, labelled boxes with soft blob shadows, lines,
/// trails, particles and world text, then the UI on top. It knows nothing of the game: each
/// frame it is handed a plain description. Create it after the Window and destroy it before.
class Renderer {
  public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Needs a current GL 3.3+ core context (from Window). Returns false (and logs) on failure;
    /// Draw then does nothing.
    bool Init();
    /// The size of the window's drawable in pixels (may come before Init). Until called, the
    /// viewport at Init is used. Zero sizes (a minimised window) are ignored.
    void Resize(int drawableWidth, int drawableHeight);
    /// Drawable pixels per window pixel (above 1 on high-density screens). UI rectangles and text
    /// sizes are in window pixels and are scaled by this. Defaults to 1.
    void SetUiScale(float drawablePixelsPerWindowPixel);
    /// What the frame may spend (full quality until set). May come before Init; a change of
    /// multisampling rebuilds the frame target, one of anisotropy remakes the text textures.
    /// On a driver that draws on the CPU anisotropic filtering stays off at any tier. After
    /// Init it warms the driver up: unseen draws of everything, so that the driver's first
    /// compiles of the programs fall there and not in a frame of play (see WarmUpInSteps).
    void SetQuality(const RenderQuality& quality);
    /// How the next warm-up runs. All at once (the default): one unseen frame of everything,
    /// drawn before SetQuality returns. In steps: the first two frames drawn afterwards do no
    /// more than themselves, and each later one first draws one small unseen piece (the
    /// mipmaps of one kind of texture, one pass), so that no frame holds more than one or two
    /// of the driver's compiles; the last step draws the whole unseen frame again, and later
    /// warm-ups run all at once. Until the mipmaps are warm, images and mipmapped texts (box
    /// labels, world texts) not made yet are left out: meant for a start-up whose loading
    /// screen covers them.
    void WarmUpInSteps(bool inSteps);
    /// True while a warm-up in steps has steps left.
    bool WarmingUp() const;
    const RenderQuality& Quality() const;
    /// The driver's name (GL_RENDERER), "llvmpipe (LLVM 15.0.6, 256 bits)"; empty before Init.
    std::string DriverName() const;
    /// Draws the frame and copies it to the window's framebuffer (swap afterwards). Nothing
    /// in it waits for the driver to finish (except in the waiting pass timing).
    void Draw(const RenderFrame& frame);
    /// True while the driver still works on the frame before the last one: drawing another
    /// now would only queue up behind it, so the window skips this frame's drawing instead.
    bool Busy() const;
    /// Waits until the driver has drawn everything asked of it so far. For measuring frames
    /// (benchmarks), never in the window's frame.
    void WaitUntilDrawn();
    /// How the passes of each frame are timed (off until set).
    void SetPassTiming(PassTiming timing);
    /// Average pass times since the last call.
    PassTimes TakePassTimes();
    /// The last drawn frame as tightly packed RGBA rows, top row first; empty before the first.
    std::vector<uint8_t> ReadPixels(int& width, int& height) const;
    /// Writes the last drawn frame as a PNG. False (and logs) when there is none or writing fails.
    bool SavePng(const std::string& path) const;
    /// The size of a line of UI text in window pixels, with the fonts it is drawn with.
    glm::vec2 MeasureText(const std::string& text, float pixelSize, FontFace face, bool bold);
    /// GL objects created so far and what the caches hold.
    RenderStats Stats() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
