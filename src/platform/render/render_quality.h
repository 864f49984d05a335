#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// How much the renderer spends on a frame. `Full` is for a GPU. `Software` is for drivers
/// that draw on the CPU (Mesa's llvmpipe, softpipe, swrast) and for machines whose frames
/// came out too slow at `Full`: it keeps the same picture at a fraction of the cost, so it
/// holds the display's rate where `Full` would not.
enum class QualityTier { Software, Full };

/// What a tier asks of the renderer. Effects ask the tier (or a field) before spending.
struct RenderQuality {
    QualityTier tier = QualityTier::Full;
    int msaaSamples = 4;        ///< 0 draws without multisampling
    float anisotropy = 4;       ///< 1 turns anisotropic filtering off
    bool boxHighlights = true;  ///< specular and rim light on boxes (the cheap variant has neither)
    int maxParticles = 400;     ///< particles beyond this many are not drawn
    bool backdropDetail = true;  ///< hills, sun glow and floor tiles behind the boards
    bool glossyBoxes = true;     ///< boxes reflect the sky; cube sides darken at the board
    int shadowMapSize = 512;     ///< texels across the sun's shadow map; 0: blob shadows only

    static RenderQuality Of(QualityTier tier);
    bool IsSoftware() const { return tier == QualityTier::Software; }
};

/// "full" or "software", the names the option, the variable and the log use.
const char* TierName(QualityTier tier);
/// "full" or "software"; "auto" and "" give nothing (the renderer chooses).
std::optional<QualityTier> ParseTier(std::string_view name);
/// True when the driver draws on the CPU.
bool IsSoftwareRenderer(std::string_view glRenderer);

/// The tier chosen and why ("llvmpipe draws on the CPU").
struct QualityChoice {
    RenderQuality quality;
    std::string reason;
    bool automatic = true;  ///< false when the player asked for the tier
};

/// `asked` comes from the command line, else the CUBE_TOSS_QUALITY variable: a tier name
/// fixes the tier; "auto" or empty chooses from the driver.
QualityChoice ChooseQuality(std::optional<QualityTier> asked, std::string_view askedBy,
                            std::string_view glRenderer);

/// Watches the frames actually achieved. An automatic `Full` choice whose frames keep taking
/// most of their budget steps down to `Software`, once: a tier that changes back and forth
/// would be seen.
class QualityWatch {
  public:
    explicit QualityWatch(const QualityChoice& choice) : active_(choice.automatic) {
        active_ = active_ && choice.quality.tier == QualityTier::Full;
    }
    /// Records one frame's work (update and draw) against the frame length. Returns the reason
    /// when the window should step down now.
    std::optional<std::string> FrameWorked(double workMs, double frameMs);

    /// Frames looked at before deciding, and the share of the frame a median may take.
    static constexpr int kFrames = 90;
    static constexpr double kBudgetShare = 0.6;

  private:
    bool active_;
    int skipped_ = 0;  // the first frames load textures and fonts: not counted
    int count_ = 0;
    double samples_[kFrames] = {};
};

}  // namespace platform
