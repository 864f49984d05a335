#include "platform/physics/reference_world.h"

#include <gtest/gtest.h>

#include "physics_test_support.h"

namespace platform::physics_test {
namespace {

const glm::quat kIdentity{1, 0, 0, 0};

// The copy is only a fair yardstick when it behaves as the engine's world does.
class ReferenceWorldTest : public PhysicsTest {
  protected:
    void StepBoth(int steps) {
        for (int i = 0; i < steps; ++i) {
            world.Step(kDt);
            reference.Frame(kDt);
        }
    }

    PhysicsWorld world;
    ReferenceWorld reference;
    BodyId ground = world.AddBody(Ground());
};

TEST_F(ReferenceWorldTest, ADroppedBoxLandsAndSleepsAsInTheEngine) {
    // A wide flat box: a copy with the wrong extents or mass would land at another height.
    const BodyId box = world.AddBody(Box({0, 3, 0}, {1.0f, 0.25f, 0.5f}));
    BodyDesc volume;  // a trigger around the landing spot must not hold the box up
    volume.kind = BodyKind::Static;
    volume.isTrigger = true;
    volume.position = {0, 1, 0};
    volume.halfExtents = {2, 1, 2};
    world.AddBody(volume);
    reference.Sync(world);
    ASSERT_EQ(reference.BodyCount(), 3u);

    StepBoth(60);
    EXPECT_NEAR(reference.Position(box).y, world.Position(box).y, 1e-3f);
    EXPECT_NEAR(reference.Position(box).y, 0.25f, 0.02f);
    StepBoth(150);
    EXPECT_TRUE(world.IsSleeping(box));
    EXPECT_EQ(reference.SleepingCount(), 1u);
}

TEST_F(ReferenceWorldTest, MaterialsCombineAsInTheEngine) {
    // Friction averages here (0.1 with the ground's 0.9 gives 0.5); Bullet's own rule, the
    // product 0.09, would let the box slide about five times as far.
    BodyDesc slider = Box({0, 0.5f, 0});
    slider.material.friction = 0.1f;
    BodyDesc floor = Ground();
    floor.material.friction = 0.9f;
    PhysicsWorld engine;
    engine.AddBody(floor);
    const BodyId box = engine.AddBody(slider);
    engine.SetVelocity(box, {3, 0, 0});
    reference.Sync(engine);

    for (int i = 0; i < 100; ++i) {
        engine.Step(kDt);
        reference.Frame(kDt);
    }
    const float slid = engine.Position(box).x;
    EXPECT_NEAR(slid, 3.0f * 3.0f / (2.0f * 0.5f * 9.81f), 0.15f);
    EXPECT_NEAR(reference.Position(box).x, slid, 0.05f);

    // The engine's worlds keep their own rule after a reference step.
    PhysicsWorld again;
    again.AddBody(floor);
    const BodyId second = again.AddBody(slider);
    again.SetVelocity(second, {3, 0, 0});
    StepFor(again, 100);
    EXPECT_FLOAT_EQ(again.Position(second).x, slid);
}

TEST_F(ReferenceWorldTest, SyncFollowsBodiesThatLeaveJoinOrResize) {
    const BodyId a = world.AddBody(Box({-2, 0.5f, 0}));
    const BodyId b = world.AddBody(Box({2, 0.5f, 0}));
    reference.Sync(world);
    StepBoth(10);

    world.SetInSimulation(a, false);
    world.SetHalfExtents(b, glm::vec3(1.0f));
    const BodyId c = world.AddBody(Box({0, 3, 3}));
    reference.Sync(world);
    EXPECT_EQ(reference.BodyCount(), 3u);
    EXPECT_EQ(reference.Position(a), glm::vec3(0.0f)) << "no copy left";
    EXPECT_NEAR(reference.Position(c).y, 3.0f, 1e-4f) << "copied where it is now";

    StepBoth(60);
    EXPECT_NEAR(reference.Position(b).y, 1.0f, 0.02f) << "rests on its new size";
    EXPECT_NEAR(reference.Position(c).y, 0.5f, 0.02f);
}

TEST_F(ReferenceWorldTest, SyncTakesTheSettingsCodeChanged) {
    const BodyId box = world.AddBody(Box({0, 5, 0}));
    reference.Sync(world);
    world.SetKind(box, BodyKind::Kinematic);
    reference.Sync(world);
    for (int i = 0; i < 30; ++i) reference.Frame(kDt);
    EXPECT_NEAR(reference.Position(box).y, 5.0f, 1e-4f) << "kinematic: hangs where it is";

    world.SetKind(box, BodyKind::Dynamic);
    world.SetDrag(box, 50.0f);  // halves the speed every step
    reference.Sync(world);
    for (int i = 0; i < 30; ++i) reference.Frame(kDt);
    EXPECT_LT(reference.Position(box).y, 5.0f) << "falls again";
    EXPECT_GT(reference.Position(box).y, 4.8f) << "held back as the engine's drag would";
}

TEST_F(ReferenceWorldTest, ReplayedMovesReachTheCopy) {
    const BodyId box = world.AddBody(Box({0, 0.5f, 0}));
    reference.Sync(world);
    reference.SetPose(box, {1, 0.5f, 1}, kIdentity);
    reference.SetVelocity(box, {0, 0, 2});
    reference.Frame(kDt);
    EXPECT_NEAR(reference.Position(box).x, 1.0f, 1e-4f);
    EXPECT_NEAR(reference.Position(box).z, 1.04f, 0.01f);
    reference.SetPose(999, {5, 5, 5}, kIdentity);  // unknown: ignored
    EXPECT_EQ(reference.BodyCount(), 2u);
}

}  // namespace
}  // namespace platform::physics_test
