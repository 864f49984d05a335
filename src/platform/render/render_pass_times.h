#pragma once

#include <array>
#include <string>

namespace platform {

/// The parts of a frame, in the order they are drawn.
enum class RenderPass {
    Clear,       ///< binding the target and clearing it
    Boxes,       ///< opaque boxes with their labels
    Backdrop,    ///< the sky and floor, where no box stands
    Shadows,     ///< blob shadows on the board
    SeeThrough,  ///< see-through boxes
    Ribbons,     ///< the aiming line and trails
    Particles,   ///< merge bursts and sparkles
    WorldText,   ///< floating numbers
    Ui,          ///< the interface
    Present,     ///< resolving the samples and copying the image to the window
    Count
};
constexpr int kRenderPassCount = int(RenderPass::Count);
const char* PassName(RenderPass pass);

/// How the passes are timed.
enum class PassTiming {
    Off,
    /// GL timer queries, read a few frames later so that nothing waits for them.
    Queries,
    /// The diagnostic mode: the renderer waits for the driver after every pass and reads the
    /// clock. Only this mode waits on the driver; it slows the frame down.
    Waiting,
};
const char* TimingName(PassTiming timing);

/// Average time per frame of each pass over `frames` timed frames.
struct PassTimes {
    PassTiming timing = PassTiming::Off;
    int frames = 0;
    std::array<double, kRenderPassCount> ms{};

    double TotalMs() const;
    /// "Render passes (timer queries, 300 frames): boxes 2.10 ms, shadows 0.20 ms, ...".
    std::string Describe() const;
};

}  // namespace platform
