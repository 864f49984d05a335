/*
 * Turns measured pass times into one line of text for people to read. Describe walks the passes by
 * index, takes each name from PassName and each time from the array, and ends with the sum from
 * TotalMs.
 */
#include "platform/render/render_pass_times.h"

#include <cstdio>
#include <numeric>

namespace platform {

const char* PassName(RenderPass pass) {
    switch (pass) {
        case RenderPass::Clear:
            return "clear";
        case RenderPass::Boxes:
            return "boxes";
        case RenderPass::Backdrop:
            return "backdrop";
        case RenderPass::Shadows:
            return "shadows";
        case RenderPass::SeeThrough:
            return "see-through";
        case RenderPass::Ribbons:
            return "ribbons";
        case RenderPass::Particles:
            return "particles";
        case RenderPass::WorldText:
            return "world text";
        case RenderPass::Ui:
            return "ui";
        case RenderPass::Present:
            return "present";
        // Count is the number of passes, not a pass, so it shares the "?" of values outside the
        // enum.
        case RenderPass::Count:
            break;
    }
    return "?";
}

const char* TimingName(PassTiming timing) {
    switch (timing) {
        case PassTiming::Off:
            return "off";
        case PassTiming::Queries:
            return "timer queries";
        case PassTiming::Waiting:
            return "waiting after each pass";
    }
    return "?";
}

double PassTimes::TotalMs() const {
    return std::accumulate(ms.begin(), ms.end(), 0.0);
}

std::string PassTimes::Describe() const {
    std::string line = std::string("Render passes (") + TimingName(timing) + ", " +
                       std::to_string(frames) + " frames):";
    char part[64];
    for (int i = 0; i < kRenderPassCount; ++i) {
        // The cast relies on the enum counting up from 0 with Count last. The first pass gets no
        // comma, so the line reads "frames): clear 0.10 ms, boxes 2.10 ms".
        std::snprintf(part, sizeof part, "%s %s %.2f ms", i ? "," : "", PassName(RenderPass(i)),
                      ms[size_t(i)]);
        line += part;
    }
    std::snprintf(part, sizeof part, "; total %.2f ms", TotalMs());
    return line + part;
}

}  // namespace platform
