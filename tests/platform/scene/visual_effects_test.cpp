/*
 * Drives VisualEffects by hand, without a scene: calls such as Merge, Throw and Blast start
 * effects, Update moves time on in seconds, and ScaleOf, ShapeOf and AppendDraws show what is left
 * of them. Landings are found by comparing a body's velocity in two successive frames, so those
 * tests repeat the order WatchFall, EndWatch, Update.
 */
#include "platform/scene/visual_effects.h"

#include <algorithm>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

namespace platform {
namespace {

// Serves purely as a key that tells one cube from others. No object lives at this address, so
// nothing may read through it.
const GameObject* const kCube = reinterpret_cast<const GameObject*>(0x10);

TEST(VisualEffectsTest, MergesCloseTogetherCountAComboThatAPauseEnds) {
    VisualEffects fx;
    fx.Merge(nullptr, {0, 1, 5}, glm::vec4(1), "4");
    EXPECT_EQ(fx.Combo(), 1);
    fx.Update(0.5f);
    fx.Merge(nullptr, {0, 1, 5}, glm::vec4(1), "8");
    fx.Update(0.5f);
    fx.Merge(nullptr, {0, 1, 5}, glm::vec4(1), "16");
    // The merges come 0.5 s apart, inside the combo window, so the count goes 1, 2, 3 and the text
    // drawn is "x3".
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
    // A short step, so that the effects have begun to show but have not run out.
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

// A unit box scaled to a cube's size, `turn` degrees about its forward axis.
glm::mat4 CubeAt(glm::vec3 centre, float turn) {
    // glm multiplies on the right, so a corner is scaled first, then turned, then moved to the
    // centre.
    glm::mat4 m = glm::translate(glm::mat4(1), centre);
    m = glm::rotate(m, glm::radians(turn), glm::vec3(0, 0, 1));
    return glm::scale(m, glm::vec3(1.15f));
}

float LowestY(const glm::mat4& m) {
    float lowest = 1e9f;
    for (int corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 of the index choose the sign of x, y and z: corner 5 is (0.5, -0.5,
        // 0.5).
        const glm::vec4 p(corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f,
                          corner & 4 ? 0.5f : -0.5f, 1);
        lowest = std::min(lowest, (m * p).y);
    }
    return lowest;
}

TEST(VisualEffectsTest, AFallThatStopsShortSquashesTheCubeOnTheFaceItLandsOn) {
    for (const float turn : {0.0f, 90.0f, 180.0f}) {  // upright, on its side, upside down
        VisualEffects fx;
        const glm::mat4 world = CubeAt({0, 0.575f, 5}, turn);
        // One frame falls at 4 m/s and the next has stopped, which counts as a landing. The cube
        // is 1.15 wide, so 0.575 is half its size and also its centre's height at rest.
        fx.WatchFall(kCube, {0, 1.5f, 5}, 0.575f, {0, -4.0f, 0});
        fx.EndWatch();
        fx.Update(1 / 60.0f);
        fx.WatchFall(kCube, {0, 0.575f, 5}, 0.575f, {0, 0.1f, 0});
        fx.EndWatch();
        fx.Update(0.04f);
        const glm::mat4 shaped = fx.ShapeOf(kCube, world);
        // Column 3 holds the centre, and twice its distance to the lowest corner is the height: 2
        // * 0.575 = 1.15 when not squashed.
        const float height = 2 * (glm::vec3(shaped[3]).y - LowestY(shaped));
        EXPECT_LT(height, 1.1f) << turn << ": flatter than it stands";
        EXPECT_NEAR(LowestY(shaped), LowestY(world), 1e-4f) << turn << ": still on the board";
        RenderFrame frame;
        fx.AppendDraws(frame);
        EXPECT_FALSE(frame.particles.empty()) << "dust";

        for (int i = 0; i < 10; ++i) fx.Update(0.1f);
        EXPECT_EQ(fx.ShapeOf(kCube, world), world) << turn;
    }
}

TEST(VisualEffectsTest, ASlowSettleOrAFallStillGoingLeavesTheCubeAlone) {
    VisualEffects fx;
    const glm::mat4 world = CubeAt({0, 0.575f, 5}, 0);
    // The first pair stops from too slow a fall; the other two are fast but have not stopped.
    const float frames[][2] = {{-1.0f, 0.0f}, {-3.0f, -3.2f}, {-6.0f, -6.1f}};
    for (const auto& f : frames) {  // velocity a frame ago, velocity now
        fx.WatchFall(kCube, {0, 1, 5}, 0.575f, {0, f[0], 0});
        fx.EndWatch();
        fx.Update(0.3f);
        fx.WatchFall(kCube, {0, 1, 5}, 0.575f, {0, f[1], 0});
        fx.EndWatch();
        fx.Update(0.3f);
        EXPECT_EQ(fx.ShapeOf(kCube, world), world) << f[0] << " -> " << f[1];
        // The next pair then starts with no velocity left over from this one.
        fx.EndWatch();  // forgets the body, as a frame that no longer sees it does
    }
}

TEST(VisualEffectsTest, ABadFrameTimeChangesNothing) {
    VisualEffects fx;
    fx.Merge(kCube, {0, 1, 5}, glm::vec4(1), "4");
    const glm::vec3 before = fx.ScaleOf(kCube);
    // NaN compares false with everything, so a plain check for negative time would let it through;
    // both kinds are tried.
    fx.Update(std::nanf(""));
    fx.Update(-1.0f);
    EXPECT_EQ(fx.ScaleOf(kCube), before);
}

}  // namespace
}  // namespace platform
