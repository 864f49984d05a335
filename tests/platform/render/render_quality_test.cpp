/*
 * Checks how a quality tier is chosen, what the tiers cost, and when QualityWatch gives up the
 * full one. ChooseQuality takes an optional request, the name of the setting it came from and the
 * driver's name. Its result also starts a QualityWatch, which is then fed frame times and answers
 * with a reason when it steps down.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/render/render_quality.h"

namespace platform {
namespace {

TEST(RenderQuality, SoftwareDriversAreKnownByName) {
    struct Case {
        const char* renderer;
        bool software;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
        {"", false},
    };
    // The Radeon name also contains "LLVM", so that word alone must not mark a driver as software.
    for (const Case& c : cases) EXPECT_EQ(IsSoftwareRenderer(c.renderer), c.software) << c.renderer;
}

TEST(RenderQuality, TheDriverChoosesUnlessAsked) {
    QualityChoice cpu =
        ChooseQuality(std::nullopt, "--quality", "llvmpipe (LLVM 15.0.6, 256 bits)");
    EXPECT_EQ(cpu.quality.tier, QualityTier::Software);
    EXPECT_TRUE(cpu.automatic);
    EXPECT_EQ(cpu.reason, "llvmpipe draws on the CPU");

    QualityChoice gpu = ChooseQuality(std::nullopt, "--quality", "AMD Radeon RX 6600 (radeonsi)");
    EXPECT_EQ(gpu.quality.tier, QualityTier::Full);
    EXPECT_EQ(gpu.quality.msaaSamples, 4);

    // The setting's name shows up in the reason only when a tier was asked for, and the request
    // wins even over a CPU driver.
    QualityChoice asked = ChooseQuality(QualityTier::Full, "CUBE_TOSS_QUALITY", "llvmpipe");
    EXPECT_EQ(asked.quality.tier, QualityTier::Full);
    EXPECT_FALSE(asked.automatic);
    EXPECT_EQ(asked.reason, "CUBE_TOSS_QUALITY asks for it");
}

TEST(RenderQuality, TierNamesReadBack) {
    for (QualityTier tier : {QualityTier::Full, QualityTier::Software})
        EXPECT_EQ(ParseTier(TierName(tier)), tier);
    EXPECT_EQ(ParseTier("SOFTWARE"), QualityTier::Software);
    // No tier is the answer for "auto" as well as for an unknown word, and no tier is what lets
    // ChooseQuality go by the driver.
    EXPECT_EQ(ParseTier("auto"), std::nullopt);
    EXPECT_EQ(ParseTier("ultra"), std::nullopt);
}

TEST(RenderQuality, SoftwareTierSpendsLess) {
    const RenderQuality full = RenderQuality::Of(QualityTier::Full);
    const RenderQuality software = RenderQuality::Of(QualityTier::Software);
    EXPECT_TRUE(software.IsSoftware());
    EXPECT_EQ(software.msaaSamples, 0);
    EXPECT_LE(software.anisotropy, 1.0f);
    EXPECT_LT(software.maxParticles, full.maxParticles);
    // No second drawing of the cubes for a shadow map, no reflection on every box pixel.
    EXPECT_EQ(software.shadowMapSize, 0);
    EXPECT_FALSE(software.glossyBoxes);
    EXPECT_GT(full.shadowMapSize, 0);
    EXPECT_TRUE(full.glossyBoxes);
}

// Feeds `frames` frames of `workMs` each at 60 frames a second; the first step-down reason.
std::optional<std::string> Feed(QualityWatch& watch, int frames, double workMs) {
    // Stops at the first reason, so the frames left over are not fed to the watch.
    for (int i = 0; i < frames; ++i)
        if (auto reason = watch.FrameWorked(workMs, 1000.0 / 60.0)) return reason;
    return std::nullopt;
}

TEST(QualityWatch, StepsDownOnceWhenAutomaticFullFramesTakeMostOfTheirBudget) {
    QualityWatch slow(ChooseQuality(std::nullopt, "", "Some GPU"));
    EXPECT_EQ(Feed(slow, 60, 30.0), std::nullopt) << "the first frames load textures";
    // 12 ms is 72% of the 16.7 ms budget, enough to step down without a single late frame. The
    // reason must say 12.0, so the 30 ms frames fed before may not raise the figure.
    const std::optional<std::string> reason = Feed(slow, QualityWatch::kFrames, 12.0);
    ASSERT_TRUE(reason.has_value());
    EXPECT_EQ(*reason, "frames took 12.0 ms of their 16.7 ms at full quality");
    EXPECT_EQ(Feed(slow, 10 * QualityWatch::kFrames, 30.0), std::nullopt) << "only once";

    QualityWatch fast(ChooseQuality(std::nullopt, "", "Some GPU"));
    // 6 ms is only 36% of the budget, so even ten times the frames must not bring a step down.
    EXPECT_EQ(Feed(fast, 60 + 10 * QualityWatch::kFrames, 6.0), std::nullopt);
}

TEST(QualityWatch, LeavesATierThePlayerAskedForOrTheSoftwareTierAlone) {
    QualityWatch asked(ChooseQuality(QualityTier::Full, "--quality", "Some GPU"));
    // The same 30 ms frames, nearly twice the budget, are fed to both watches: one holds a
    // requested tier, the other is already on the software tier.
    EXPECT_EQ(Feed(asked, 60 + 10 * QualityWatch::kFrames, 30.0), std::nullopt);
    QualityWatch software(ChooseQuality(std::nullopt, "", "llvmpipe"));
    EXPECT_EQ(Feed(software, 60 + 10 * QualityWatch::kFrames, 30.0), std::nullopt);
}

}  // namespace
}  // namespace platform
