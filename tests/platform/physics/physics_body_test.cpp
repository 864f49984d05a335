/*
 * Checks how single bodies behave through their life in the world: ids, kinds, leaving and
 * re-entering the simulation, sizes, overlap queries and fast movement. The fixture supplies a
 * world with gravity and a ground body, and tests that need undisturbed motion build their own
 * world without gravity. Changes are made between steps and judged after stepping, except where
 * the effect must be visible at once, as for a teleport in an overlap query. Expected values
 * follow from the step length kDt and the box sizes.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "physics_test_support.h"

namespace platform::physics_test {
namespace {

const glm::quat kIdentity{1, 0, 0, 0};

bool IsFinite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class BodyTest : public PhysicsTest {
  protected:
    PhysicsWorld world;
    // Must stay declared after world, because members are initialised in order and this one adds
    // its body to it. It also counts as one body in BodyCount.
    BodyId ground = world.AddBody(Ground());
};

TEST_F(BodyTest, IdsAreNeverReusedAndRemovedBodiesAreGone) {
    int tag = 0;
    BodyDesc d = Box({0, 5, 0});
    d.user = &tag;
    const BodyId first = world.AddBody(d);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(world.User(first), &tag);
    EXPECT_EQ(world.BodyCount(), 2u);

    world.RemoveBody(first);
    EXPECT_FALSE(world.Contains(first));
    EXPECT_EQ(world.BodyCount(), 1u);
    const BodyId second = world.AddBody(d);
    // The description is the same and the first body's place is free again, yet the id must be
    // new; otherwise a stale id would quietly act on another body.
    EXPECT_NE(second, first);
    EXPECT_NE(second, 0u);

    Log::TakeRecent();
    // The three calls with the removed id, a query and two changes, must log one line each. The
    // query answers null, and the second removal must leave the count at 2.
    EXPECT_EQ(world.User(first), nullptr);
    world.SetVelocity(first, {1, 0, 0});
    world.RemoveBody(first);
    EXPECT_EQ(Log::TakeRecent().size(), 3u) << "each use of a stale id is logged";
    EXPECT_EQ(world.BodyCount(), 2u);
}

TEST_F(BodyTest, KinematicBodyIsNotMovedByGravityOrHits) {
    BodyDesc d = Box({0, 5, 0});
    d.kind = BodyKind::Kinematic;
    const BodyId kinematic = world.AddBody(d);
    world.AddBody(Box({0, 8, 0}));  // lands on it
    // Three seconds is ample: the box has 2 m to fall before it rests on the kinematic one, so
    // both gravity and a hit have had their chance to move it.
    StepFor(world, 150);
    EXPECT_EQ(world.Position(kinematic), glm::vec3(0, 5, 0));
    EXPECT_EQ(world.Velocity(kinematic), glm::vec3(0.0f));
}

TEST_F(BodyTest, MovedKinematicBodyPushesWhileTeleportedOneDoesNot) {
    PhysicsWorld space{glm::vec3(0.0f)};
    BodyDesc paddle = Box({0, 0, 0});
    paddle.kind = BodyKind::Kinematic;
    const BodyId pusher = space.AddBody(paddle);
    const BodyId ball = space.AddBody(Box({1.05f, 0, 0}));
    // The faces start 0.05 m apart (centres 1.05, half sizes 0.5 each) and the paddle advances 0.1
    // m per step, so it reaches the box in the first step and keeps pushing.
    for (int i = 1; i <= 5; ++i) {
        space.MoveKinematic(pusher, {0.1f * i, 0, 0}, kIdentity);
        space.Step(kDt);
    }
    // The speed is derived from the distance moved in the step: 0.1 m in 0.02 s is 5 m/s.
    EXPECT_NEAR(space.Velocity(pusher).x, 0.1f / kDt, 1e-3f);
    EXPECT_GT(space.Velocity(ball).x, 1.0f) << "the moving paddle shoves the box";

    // A teleport has no speed, so it does not fling what it lands in.
    space.SetVelocity(ball, {0, 0, 0});
    // Centres 0.95 m apart leave an overlap of 0.05 m. Pushing the boxes apart may still give the
    // box some speed, so the check below is a limit of half the paddle's earlier speed and not
    // zero.
    space.SetPose(pusher, space.Position(ball) - glm::vec3(0.95f, 0, 0), kIdentity);
    space.Step(kDt);
    EXPECT_EQ(space.Velocity(pusher), glm::vec3(0.0f));
    EXPECT_LT(space.Velocity(ball).x, 0.1f / kDt * 0.5f);
}

TEST_F(BodyTest, SwitchingKindStartsAndStopsFalling) {
    const BodyId box = world.AddBody(Box({0, 10, 0}));
    StepFor(world, 10);
    world.SetKind(box, BodyKind::Kinematic);
    EXPECT_EQ(world.Kind(box), BodyKind::Kinematic);
    const glm::vec3 held = world.Position(box);
    StepFor(world, 20);
    EXPECT_EQ(world.Position(box), held);

    world.SetKind(box, BodyKind::Dynamic);
    StepFor(world, 20);
    // Falling from rest for 20 steps (0.4 s) covers about 0.8 m, so half a metre leaves a margin.
    EXPECT_LT(world.Position(box).y, held.y - 0.5f);

    // The box is in mid-fall here, so the switch must also drop its speed, not just hold its
    // position.
    world.SetKind(box, BodyKind::Static);
    const glm::vec3 fixed = world.Position(box);
    StepFor(world, 20);
    EXPECT_EQ(world.Position(box), fixed);
    EXPECT_EQ(world.Velocity(box), glm::vec3(0.0f));
}

TEST_F(BodyTest, MassKeptWhileKinematicIsUsedOnceDynamic) {
    BodyDesc d = Box({0, 10, 0});
    d.kind = BodyKind::Kinematic;
    const BodyId box = world.AddBody(d);
    // Set while the body is kinematic and mass has no effect on its motion; the value must be
    // remembered for the switch. Impulse 8 over mass 4 then gives 2 m/s.
    world.SetMass(box, 4.0f);
    world.SetKind(box, BodyKind::Dynamic);
    world.AddImpulse(box, {8, 0, 0});
    EXPECT_NEAR(world.Velocity(box).x, 2.0f, 1e-5f);
}

TEST_F(BodyTest, OutOfSimulationBodyFallsNoFurtherAndIsNotTouched) {
    const BodyId box = world.AddBody(Box({0, 5, 0}));
    StepFor(world, 10);
    world.SetInSimulation(box, false);
    EXPECT_FALSE(world.IsInSimulation(box));
    const glm::vec3 where = world.Position(box);
    // Not zero after ten steps of falling, which makes the comparison after the return meaningful.
    const glm::vec3 speed = world.Velocity(box);

    // Another box falls straight through where it hangs.
    const BodyId other = world.AddBody(Box({0, 8, 0}));
    // The other box starts straight above and falls along the same line, so it would have to hit
    // if the hanging box still took part.
    for (int i = 0; i < 150; ++i) {
        world.Step(kDt);
        for (const ContactEvent& e : world.ContactEnters()) {
            EXPECT_TRUE(e.a != box && e.b != box);
        }
    }
    EXPECT_EQ(world.Position(box), where);
    EXPECT_NEAR(world.Position(other).y, 0.5f, 0.02f) << "fell through to the ground";
    EXPECT_TRUE(world.OverlapBox(where, glm::vec3(0.4f)).empty());

    // Back in: same pose, same velocity, and it falls on.
    world.SetInSimulation(box, true);
    EXPECT_EQ(world.Position(box), where);
    EXPECT_EQ(world.Velocity(box), speed);
    world.Step(kDt);
    EXPECT_LT(world.Position(box).y, where.y);
}

// One force is pending when the body leaves, and a force and an impulse are added while it is out.
// None of them may act after the return, so the velocity is exactly zero.
TEST_F(BodyTest, ReturningToSimulationClearsPendingForces) {
    PhysicsWorld space{glm::vec3(0.0f)};
    const BodyId box = space.AddBody(Box({0, 0, 0}));
    space.AddForce(box, {100, 0, 0});
    space.SetInSimulation(box, false);
    space.AddForce(box, {100, 0, 0});
    space.AddImpulse(box, {5, 0, 0});
    space.SetInSimulation(box, true);
    space.Step(kDt);
    EXPECT_EQ(space.Velocity(box), glm::vec3(0.0f));
}

TEST_F(BodyTest, ReturningToSimulationReportsTheTouchAgain) {
    const BodyId box = world.AddBody(Box({0, 0.5f, 0}));
    // The first touch has to be counted here; after that the box rests, and a later enter can only
    // come from leaving and returning.
    EXPECT_EQ(CountContactEnters(world, ground, box, 50), 1);
    world.SetInSimulation(box, false);
    EXPECT_EQ(CountContactEnters(world, ground, box, 5), 0);
    world.SetInSimulation(box, true);
    EXPECT_EQ(CountContactEnters(world, ground, box, 50), 1);
    // Off and on again between two steps is also a fresh touch.
    world.SetInSimulation(box, false);
    world.SetInSimulation(box, true);
    EXPECT_EQ(CountContactEnters(world, ground, box, 50), 1);
}

TEST_F(BodyTest, ZeroSizeBodiesDoNotBreakTheSimulation) {
    // A zero size is raised to something small but positive, so the box keeps a volume to collide
    // with.
    const BodyId dot = world.AddBody(Box({0, 1, 0}, glm::vec3(0.0f)));
    EXPECT_GT(world.HalfExtents(dot).x, 0.0f);
    const BodyId shrunk = world.AddBody(Box({2, 0.5f, 0}));
    StepFor(world, 10);
    // Shrinks about its centre at 0.5 m, so the tiny box hangs in the air and has to fall to the
    // ground like the others.
    world.SetHalfExtents(shrunk, glm::vec3(0.0f));
    const BodyId flat = world.AddBody(Box({-2, 1, 0}, {0.5f, 0.0f, 0.5f}));
    world.SetCollisionDetection(dot, CollisionDetection::Continuous);
    world.AddImpulse(dot, {0, -1, 0});
    StepFor(world, 200);
    for (BodyId id : {dot, shrunk, flat}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(IsFinite(world.Position(id)));
        EXPECT_GT(world.Position(id).y, -0.1f) << "tiny boxes still rest on the ground";
        EXPECT_LT(world.Position(id).y, 0.6f);
    }
    // Growing back from zero works too.
    world.SetHalfExtents(shrunk, glm::vec3(0.5f));
    // The centre is near the ground when the box grows, so it starts about half sunk and must be
    // pushed out until it rests at its half height of 0.5.
    StepFor(world, 100);
    EXPECT_NEAR(world.Position(shrunk).y, 0.5f, 0.02f);
}

TEST_F(BodyTest, MirroredScaleUsesTheSameBox) {
    // A negative extent counts by its absolute value, so the box comes to rest at 0.25, its half
    // height.
    const BodyId box = world.AddBody(Box({0, 3, 0}, {-0.5f, 0.25f, -1.0f}));
    EXPECT_EQ(world.HalfExtents(box), glm::vec3(0.5f, 0.25f, 1.0f));
    StepFor(world, 150);
    EXPECT_NEAR(world.Position(box).y, 0.25f, 0.02f);
}

TEST_F(BodyTest, OverlapBoxFindsBodiesInTheSimulationOnly) {
    const BodyId inside = world.AddBody(Box({0, 3, 0}));
    const BodyId away = world.AddBody(Box({5, 3, 0}));
    const BodyId hidden = world.AddBody(Box({0.5f, 3.5f, 0}));
    BodyDesc zone = Box({-0.5f, 3, 0});
    zone.isTrigger = true;
    const BodyId trigger = world.AddBody(zone);
    // This box lies within the first query's range, so only its being out of the simulation can
    // keep it out of the result.
    world.SetInSimulation(hidden, false);
    // The query reaches from -1 to 1 in x and from 2 to 4 in y. Triggers are found as well, and
    // the exact comparison also fixes the order of the ids.
    EXPECT_EQ(world.OverlapBox({0, 3, 0}, glm::vec3(1.0f)), (std::vector<BodyId>{inside, trigger}));
    EXPECT_EQ(world.OverlapBox({5, 3, 0}, glm::vec3(0.1f)), std::vector<BodyId>{away});
    // A teleport is seen at once, without a step.
    world.SetPose(away, {0, 3, 0.5f}, kIdentity);
    // The moved box appears between the other two, in the order the bodies were added and not the
    // order in which they came into range.
    EXPECT_EQ(world.OverlapBox({0, 3, 0}, glm::vec3(1.0f)),
              (std::vector<BodyId>{inside, away, trigger}));
    EXPECT_EQ(world.OverlapBox({0, -5, 0}, glm::vec3(1.0f)), std::vector<BodyId>{});
}

// inDesc is the mode the body is created with; switchToContinuous changes it afterwards, through
// the setter, before the throw.
struct SweepCase {
    const char* name;
    CollisionDetection inDesc;
    bool switchToContinuous;
    bool stopsAtWall;
};

class ContinuousDetectionTest : public PhysicsTest,
                                public ::testing::WithParamInterface<SweepCase> {};

TEST_P(ContinuousDetectionTest, FastThrowDoesNotPassThroughAThinWall) {
    const SweepCase& c = GetParam();
    PhysicsWorld space{glm::vec3(0.0f)};
    BodyDesc wall;
    wall.kind = BodyKind::Static;
    wall.position = {5, 0, 0};
    wall.halfExtents = {0.05f, 2, 2};
    space.AddBody(wall);
    BodyDesc shot = Box({0, 0, 0}, glm::vec3(0.1f));
    shot.detection = c.inDesc;
    const BodyId id = space.AddBody(shot);
    if (c.switchToContinuous) space.SetCollisionDetection(id, CollisionDetection::Continuous);
    // Without a sweep the box is at x = 3 after one step and x = 6 after the next, while the wall
    // fills only 4.95 to 5.05, so no step ends with the two touching.
    space.SetVelocity(id, {150, 0, 0});  // 3 m per step, far more than wall and box together
    StepFor(space, 5);
    // Compares two truths, so the discrete case must really pass through; if it stopped as well,
    // the throw would be too slow to prove anything about the continuous ones.
    EXPECT_EQ(space.Position(id).x < 5.0f, c.stopsAtWall) << space.Position(id).x;
}

// The last two cases expect the same stop by different routes: the mode given in the description,
// and the mode set on a body that already exists.
INSTANTIATE_TEST_SUITE_P(
    Modes, ContinuousDetectionTest,
    ::testing::Values(SweepCase{"Discrete", CollisionDetection::Discrete, false, false},
                      SweepCase{"Continuous", CollisionDetection::Continuous, false, true},
                      SweepCase{"SwitchedToContinuous", CollisionDetection::Discrete, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform::physics_test
