#include "platform/scene/visual_effects.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

const GameObject* const kCube = reinterpret_cast<const GameObject*>(0x10);

TEST(VisualEffectsTest, MergesCloseTogetherCountAComboThatAPauseEnds) {
    VisualEffects fx;
    fx.Merge(nullptr, {0, 1, 5}, glm::vec4(1), "4");
    EXPECT_EQ(fx.Combo(), 1);
    fx.Update(0.5f);
    fx.Merge(nullptr, {0, 1, 5}, glm::vec4(1), "8");
    fx.Update(0.5f);
    fx.Merge(nullptr, {0, 1, 5}, glm::vec4(1), "16");
    EXPECT_EQ(fx.Combo(), 3);
    RenderFrame frame;
    fx.AppendDraws(frame);
    bool comboShown = false;
    for (const TextDraw3D& t : frame.texts) comboShown = comboShown || t.text == "x3";
    EXPECT_TRUE(comboShown);

    for (int i = 0; i < 30; ++i) fx.Update(0.1f);  // a pause longer than the combo window
    fx.Merge(nullptr, {0, 1, 5}, glm::vec4(1), "2");
    EXPECT_EQ(fx.Combo(), 1);
}

TEST(VisualEffectsTest, EveryEffectEndsAndLeavesTheLookAsItWas) {
    VisualEffects fx;
    fx.Merge(kCube, {0, 1, 5}, glm::vec4(0.2f, 0.5f, 1, 1), "4");
    fx.Throw(kCube, {0, 1, 1});
    fx.Blast({1, 1, 8});
    fx.ColorBurst({-1, 1, 8});
    fx.Update(0.05f);
    EXPECT_NE(fx.ScaleOf(kCube), glm::vec3(1.0f)) << "the merged and thrown cube pops";
    EXPECT_EQ(fx.ScaleOf(nullptr), glm::vec3(1.0f)) << "other objects are untouched";
    RenderFrame frame;
    fx.AppendDraws(frame);
    EXPECT_FALSE(frame.particles.empty());
    EXPECT_FALSE(frame.lines.empty());  // the rings
    EXPECT_FALSE(frame.texts.empty());

    for (int i = 0; i < 30; ++i) fx.Update(0.1f);
    EXPECT_EQ(fx.ScaleOf(kCube), glm::vec3(1.0f));
    RenderFrame after;
    fx.AppendDraws(after);
    EXPECT_TRUE(after.particles.empty() && after.lines.empty() && after.texts.empty());
}

TEST(VisualEffectsTest, ABadFrameTimeChangesNothing) {
    VisualEffects fx;
    fx.Merge(kCube, {0, 1, 5}, glm::vec4(1), "4");
    const glm::vec3 before = fx.ScaleOf(kCube);
    fx.Update(std::nanf(""));
    fx.Update(-1.0f);
    EXPECT_EQ(fx.ScaleOf(kCube), before);
}

}  // namespace
}  // namespace platform
