#include "platform/render/render_quality.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>

namespace platform {
namespace {

// Loading the first textures and fonts makes the first frames slow on any machine.
constexpr int kWarmUpFrames = 60;

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

RenderQuality RenderQuality::Of(QualityTier tier) {
    RenderQuality q;
    q.tier = tier;
    if (tier == QualityTier::Software) {
        // What costs a CPU rasteriser most and shows least: every sample of 4x multisampling
        // is depth-tested and blended on the CPU; anisotropic filtering multiplies the label
        // reads; the highlights are a few percent of a box's pixels.
        q.msaaSamples = 0;
        q.anisotropy = 1;
        q.boxHighlights = false;
        q.maxParticles = 160;
        // The sky and floor keep their colours, haze and the boards' shadow; the hills, the sun
        // and the tiles are most of the backdrop's arithmetic.
        q.backdropDetail = false;
        // The reflection and the shadow map's taps are arithmetic and reads on every box pixel,
        // and the map a second drawing of the cubes: the blob's contact core seats the cubes.
        q.glossyBoxes = false;
        q.shadowMapSize = 0;
    }
    return q;
}

const char* TierName(QualityTier tier) {
    return tier == QualityTier::Software ? "software" : "full";
}

std::optional<QualityTier> ParseTier(std::string_view name) {
    const std::string n = Lower(name);
    if (n == "full") return QualityTier::Full;
    if (n == "software") return QualityTier::Software;
    return std::nullopt;
}

bool IsSoftwareRenderer(std::string_view glRenderer) {
    const std::string r = Lower(glRenderer);
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (r.find(name) != std::string::npos) return true;
    return false;
}

QualityChoice ChooseQuality(std::optional<QualityTier> asked, std::string_view askedBy,
                            std::string_view glRenderer) {
    QualityChoice choice;
    if (asked) {
        choice.quality = RenderQuality::Of(*asked);
        choice.reason = std::string(askedBy) + " asks for it";
        choice.automatic = false;
        return choice;
    }
    // The driver's name up to its details: "llvmpipe (LLVM 15.0.6, 256 bits)" -> "llvmpipe".
    const std::string name(glRenderer.substr(0, glRenderer.find(" (")));
    if (IsSoftwareRenderer(glRenderer)) {
        choice.quality = RenderQuality::Of(QualityTier::Software);
        choice.reason = name + " draws on the CPU";
    } else {
        choice.quality = RenderQuality::Of(QualityTier::Full);
        choice.reason = name + " is a GPU";
    }
    return choice;
}

std::optional<std::string> QualityWatch::FrameWorked(double workMs, double frameMs) {
    if (!active_ || !(frameMs > 0)) return std::nullopt;
    if (skipped_ < kWarmUpFrames) {
        ++skipped_;
        return std::nullopt;
    }
    samples_[count_++] = workMs;
    if (count_ < kFrames) return std::nullopt;
    count_ = 0;
    double* middle = std::begin(samples_) + kFrames / 2;
    std::nth_element(std::begin(samples_), middle, std::end(samples_));
    if (!(*middle > kBudgetShare * frameMs)) return std::nullopt;
    active_ = false;
    char reason[128];
    std::snprintf(reason, sizeof reason, "frames took %.1f ms of their %.1f ms at full quality",
                  *middle, frameMs);
    return std::string(reason);
}

}  // namespace platform
