/*
 * Picks a rendering tier at start-up, applies it to the renderer and logs what it amounts to, then
 * feeds the timing of each played frame to a watch that may ask for the software tier. The
 * constructor needs an initialized renderer, because the choice reads its driver name.
 */
#include "app/window_quality.h"

#include <cstdlib>
#include <string_view>

#include "app/options.h"
#include "platform/log/log.h"

namespace {

platform::QualityChoice Choose(const Options& options, const platform::Renderer& renderer) {
    using platform::ParseTier;
    // A tier on the command line ends the search here, so the environment variable is not even
    // read and a bad value in it goes unreported.
    if (!options.quality.empty())
        return platform::ChooseQuality(ParseTier(options.quality), "--quality",
                                       renderer.DriverName());
    const char* asked = std::getenv(WindowQuality::kVariable);
    const std::string_view value = asked ? asked : "";
    const auto tier = ParseTier(value);
    // An unset variable and an empty one both arrive as "" and stay silent. Any other unknown word
    // is warned about, then treated like "auto", since the tier is empty either way.
    if (!tier && !value.empty() && value != "auto")
        platform::Log::Warning(std::string(WindowQuality::kVariable) + "=" + std::string(value) +
                               " is not full, software or auto; choosing from the driver");
    return platform::ChooseQuality(tier, WindowQuality::kVariable, renderer.DriverName());
}

platform::PassTiming PassTimingAsked(const Options& options) {
    if (!options.frameStats) return platform::PassTiming::Off;
    const char* asked = std::getenv(WindowQuality::kPassTimingVariable);
    return asked && std::string_view(asked) == "wait" ? platform::PassTiming::Waiting
                                                      : platform::PassTiming::Queries;
}

// "Renderer: quality software (llvmpipe draws on the CPU): no multisampling, ..."
void LogTier(const platform::Renderer& renderer, const std::string& reason) {
    // Quality and sample count are read back from the renderer, so this has to run after
    // SetQuality or it would describe the previous tier.
    const platform::RenderQuality& q = renderer.Quality();
    const int samples = renderer.Stats().msaaSamples;
    // the renderer keeps it off on a CPU driver whatever the tier
    const bool anisotropy =
        q.anisotropy > 1 && !platform::IsSoftwareRenderer(renderer.DriverName());
    platform::Log::Info(
        std::string("Renderer: quality ") + platform::TierName(q.tier) + " (" + reason +
        "): " + (samples > 0 ? std::to_string(samples) + "x multisampling" : "no multisampling") +
        (anisotropy ? ", anisotropic filtering" : ", no anisotropic filtering") +
        (q.boxHighlights ? ", box highlights" : ", no box highlights"));
}

}  // namespace

WindowQuality::WindowQuality(const Options& options, platform::Renderer& renderer)
    : renderer_(renderer), choice_(Choose(options, renderer)), watch_(choice_) {
    renderer_.SetQuality(choice_.quality);
    LogTier(renderer_, choice_.reason);
    renderer_.SetPassTiming(PassTimingAsked(options));
}

void WindowQuality::FrameWorked(double workMs, double frameMs) {
    const std::optional<std::string> reason = watch_.FrameWorked(workMs, frameMs);
    // No reason means no change, so the renderer is touched only when the watch gives one.
    if (!reason) return;
    renderer_.SetQuality(platform::RenderQuality::Of(platform::QualityTier::Software));
    LogTier(renderer_, *reason);
}

void WindowQuality::LogPassTimes() {
    const platform::PassTimes times = renderer_.TakePassTimes();
    if (times.frames > 0) platform::Log::Info(times.Describe());
}
