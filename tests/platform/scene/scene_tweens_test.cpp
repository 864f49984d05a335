/*
 * Starts tweens on scene objects, runs the clock for part or all of their length and checks the
 * values they leave on transforms and text. Each tween follows the scene's scaled time unless
 * SetUpdateUnscaled is called on it, so tests vary timeScale to tell the two clocks apart. Midway
 * values are only bounded, which keeps the tests independent of the easing curve, while most end
 * values must match exactly.
 */
#include <gtest/gtest.h>

#include "platform/scene/render_components.h"
#include "platform/scene/tweens.h"
#include "support/scene_test_support.h"

namespace platform {
namespace {

class SceneTweensTest : public SceneTest {
  protected:
    SceneTweensTest() : mover(scene.CreateObject("Mover")) {
        mover.transform().SetPosition({0, 1, 2});
    }
    GameObject& mover;
};

TEST_F(SceneTweensTest, MoveXReachesItsTargetAfterItsDuration) {
    MoveX(mover, 3.0f, 0.5f);
    Seconds(0.25);
    const float halfway = mover.transform().Position().x;
    EXPECT_GT(halfway, 0.0f);
    EXPECT_LT(halfway, 3.0f);

    Seconds(0.25);
    EXPECT_EQ(mover.transform().Position(), glm::vec3(3, 1, 2)) << "y and z untouched";
    Seconds(0.5);
    EXPECT_EQ(mover.transform().Position().x, 3.0f) << "stays at its end";
}

TEST_F(SceneTweensTest, AZeroLengthMoveAppliesAtOnce) {
    MoveZ(mover, -4.0f, 0.0f);
    // No frame has run yet, so the value must have been set inside the MoveZ call itself.
    EXPECT_EQ(mover.transform().Position(), glm::vec3(0, 1, -4));
}

TEST_F(SceneTweensTest, AnUnscaledTweenRunsWhileTimeIsFrozenAndAScaledOneWaits) {
    GameObject& other = scene.CreateObject("Other");
    scene.time.timeScale = 0.0f;
    MoveX(mover, 2.0f, 0.3f).SetUpdateUnscaled();
    ScaleTo(other, 2.0f, 0.3f);

    Seconds(0.5);
    EXPECT_EQ(mover.transform().Position().x, 2.0f);
    EXPECT_EQ(other.transform().LocalScale(), glm::vec3(1.0f));

    scene.time.timeScale = 1.0f;
    // Slightly more than the full 0.3 seconds: the frozen half second counted for nothing, so the
    // scaled tween still has its whole length to run.
    Seconds(0.35);
    EXPECT_EQ(other.transform().LocalScale(), glm::vec3(2.0f));
}

TEST_F(SceneTweensTest, AHalfSpeedClockStretchesAScaledTween) {
    scene.time.timeScale = 0.5f;
    MoveX(mover, 1.0f, 0.5f);
    // At half speed, 0.5 real seconds are 0.25 game seconds, half of the tween. The next 0.55
    // bring the total to 0.525, just past its end.
    Seconds(0.5);
    EXPECT_LT(mover.transform().Position().x, 1.0f);
    Seconds(0.55);
    EXPECT_EQ(mover.transform().Position().x, 1.0f);
}

TEST_F(SceneTweensTest, KillTweensStopsEveryTweenOfTheObject) {
    MoveX(mover, 5.0f, 1.0f);
    ScaleTo(mover, 3.0f, 1.0f);
    Seconds(0.2);
    EXPECT_EQ(KillTweens(mover), 2);
    const glm::vec3 at = mover.transform().Position();
    Seconds(1.0);
    // Killed tweens leave the object where it was; they neither run on nor jump to their targets.
    EXPECT_EQ(mover.transform().Position(), at);
    EXPECT_LT(mover.transform().LocalScale().x, 3.0f);
}

TEST_F(SceneTweensTest, FadeTextAndRotateToReachTheirEnds) {
    TextMesh& text = mover.AddComponent<TextMesh>();
    FadeText(text, 0.0f, 0.3f).SetDelay(0.2f);
    RotateTo(mover, {0, 90, 0}, 0.3f);
    Seconds(0.15);
    EXPECT_EQ(text.color.a, 1.0f) << "waits out its delay";
    // Total time is now 0.55 seconds, past the fade's end at 0.2 delay + 0.3 length = 0.5.
    Seconds(0.4);
    EXPECT_EQ(text.color.a, 0.0f);
    EXPECT_NEAR(mover.transform().EulerAngles().y, 90.0f, 1e-3f);
}

}  // namespace
}  // namespace platform
