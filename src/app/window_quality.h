#pragma once

#include <optional>
#include <string>

#include "platform/render/render_quality.h"
#include "platform/render/renderer.h"

struct Options;

/// The window's rendering quality: chosen once the renderer knows its driver (the command
/// line's --quality first, then CUBE_TOSS_QUALITY, else from the driver), stepped down once
/// when an automatic full tier does not keep up, and with --frame-stats the passes' times.
class WindowQuality {
  public:
    /// The variable that asks for a tier ("full", "software" or "auto").
    static constexpr const char* kVariable = "CUBE_TOSS_QUALITY";
    /// "wait" times every pass by waiting for the driver (slow, for diagnosis); otherwise
    /// --frame-stats times them with timer queries.
    static constexpr const char* kPassTimingVariable = "CUBE_TOSS_PASS_TIMING";

    WindowQuality(const Options& options, platform::Renderer& renderer);

    /// After each played frame: its work (update and draw, up to the swap, which may wait for
    /// the display) and the frame length it had.
    void FrameWorked(double workMs, double frameMs);
    /// With --frame-stats, beside each frame pacing summary.
    void LogPassTimes();

  private:
    platform::Renderer& renderer_;
    platform::QualityChoice choice_;
    platform::QualityWatch watch_;
};
