/*
 * Checks that resting bodies fall asleep, that changes to them or their support wake them, and
 * that a step reports the bodies it may have moved. The fixtures build a resting box or a stack of
 * two, run 150 steps until it sleeps, and then let a callback from a case table act on the world.
 * No test wakes a body by hand: PhysicsWorld has to do that itself, for the touched body and for
 * whatever rests on it. Support moves are judged by where a box dropped afterwards comes to rest.
 */
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "physics_test_support.h"

namespace platform::physics_test {
namespace {

// No rotation; the w component comes first in this constructor.
const glm::quat kIdentity{1, 0, 0, 0};

struct WakeCase {
    const char* name;
    // Takes the world as well as the body because a disturbance may be global, as in the
    // SetGravity case, which ignores the body.
    std::function<void(PhysicsWorld&, BodyId)> disturb;
};

class WakeTest : public PhysicsTest, public ::testing::WithParamInterface<WakeCase> {
  protected:
    PhysicsWorld world;
    // Members are initialised in declaration order, so world must stay declared above the bodies
    // that are added to it.
    BodyId ground = world.AddBody(Ground());
    // Half extents of 0.5 put the underside at y = 0, exactly on the ground, so the box settles
    // without a drop.
    BodyId box = world.AddBody(Box({0, 0.5f, 0}));
};

TEST_P(WakeTest, AnySetterOrForceWakesARestingBox) {
    StepFor(world, 150);  // 3 s at rest
    // Without this the check below would also pass for a box that had never fallen asleep.
    ASSERT_TRUE(world.IsSleeping(box));
    GetParam().disturb(world, box);
    // No step runs in between, so the call itself has to wake the box.
    EXPECT_FALSE(world.IsSleeping(box));
}

INSTANTIATE_TEST_SUITE_P(
    Setters, WakeTest,
    ::testing::
        Values(
            WakeCase{"SetPose",
                     [](auto& w, BodyId b) {
                         w.SetPose(b, {0, 0.5f, 1}, kIdentity);
                     }},
            WakeCase{"SetVelocity",
                     [](auto& w, BodyId b) {
                         w.SetVelocity(b, {1, 0, 0});
                     }},
            WakeCase{"SetAngularVelocity",
                     [](auto& w, BodyId b) {
                         w.SetAngularVelocity(b, {0, 1, 0});
                     }},
            WakeCase{"AddImpulse",
                     [](auto& w, BodyId b) {
                         w.AddImpulse(b, {0, 1, 0});
                     }},
            WakeCase{"AddForce",
                     [](auto& w, BodyId b) {
                         // The force is used by the next step, but Bullet does not integrate
                         // sleeping bodies, so the box has to be awake by then.
                         w.AddForce(b, {0, 1, 0});
                     }},
            WakeCase{"AddForceAtPosition",
                     [](auto& w, BodyId b) {
                         // The point is in world space: it lies on an upper edge of the box, which
                         // spans y = 0 to 1.
                         w.AddForceAtPosition(b, {0, 1, 0}, {0.5f, 1, 0});
                     }},
            WakeCase{"SetMass", [](auto& w, BodyId b) { w.SetMass(b, 3.0f); }},
            WakeCase{"SetDrag", [](auto& w, BodyId b) { w.SetDrag(b, 1.0f); }},
            WakeCase{"SetMaterial", [](auto& w, BodyId b) { w.SetMaterial(b, PhysicsMaterial{}); }},
            WakeCase{"SetFreezeRotation", [](auto& w, BodyId b) { w.SetFreezeRotation(b, true); }},
            WakeCase{"SetHalfExtents",
                     [](auto& w, BodyId b) { w.SetHalfExtents(b, glm::vec3(0.25f)); }},
            WakeCase{"SetCollisionDetection",
                     [](auto& w, BodyId b) {
                         w.SetCollisionDetection(b, CollisionDetection::Continuous);
                     }},
            WakeCase{"SetGravity", [](auto& w, BodyId) { w.SetGravity({0, -1, 0}); }},
            WakeCase{
                "BackIntoSimulation",
                [](auto& w, BodyId b) {
                    // The box leaves asleep and must come back awake, even though no step runs
                    // between the two calls.
                    w.SetInSimulation(b, false);
                    w.SetInSimulation(b, true);
                }}),
    [](const auto& info) { return std::string(info.param.name); });

class StackTest : public PhysicsTest {
  protected:
    PhysicsWorld world;
    BodyId ground = world.AddBody(Ground());
    BodyId bottom = world.AddBody(Box({0, 0.5f, 0}));
    // Its underside at y = 1 meets the top of the lower box, so the stack starts in its resting
    // pose.
    BodyId top = world.AddBody(Box({0, 1.5f, 0}));

    // A failed ASSERT returns from this helper only; the test that called it is marked as failed
    // but keeps running.
    void SettleAsleep() {
        StepFor(world, 150);
        ASSERT_TRUE(world.IsSleeping(top));
    }
};

struct SupportCase {
    const char* name;
    // Receives the lower box only, so the world has to find out that the upper one lost its
    // support.
    std::function<void(PhysicsWorld&, BodyId)> takeAway;
};

class SupportTest : public StackTest, public ::testing::WithParamInterface<SupportCase> {};

TEST_P(SupportTest, BoxOnTopFallsWhenItsSupportGoes) {
    SettleAsleep();
    GetParam().takeAway(world, bottom);
    StepFor(world, 50);
    // The top box rests with its centre at 1.5 and ends near 0.5 on the ground, or near 0.7 on the
    // shrunken box, so 1.0 separates staying from falling.
    EXPECT_LT(world.Position(top).y, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SupportTest,
    ::testing::Values(
        SupportCase{"Removed", [](auto& w, BodyId b) { w.RemoveBody(b); }},
        SupportCase{"OutOfSimulation", [](auto& w, BodyId b) { w.SetInSimulation(b, false); }},
        SupportCase{"Teleported",
                    [](auto& w, BodyId b) {
                        w.SetPose(b, {5, 0.5f, 0}, kIdentity);
                    }},
        SupportCase{"Shrunk", [](auto& w, BodyId b) { w.SetHalfExtents(b, glm::vec3(0.1f)); }},
        SupportCase{"BecameTrigger", [](auto& w, BodyId b) { w.SetTrigger(b, true); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StackTest, StaticSupportMovedAwayDropsTheBoxOnIt) {
    // Bullet forms its sleep islands from dynamic bodies, so a static support shares no island
    // with the box on it and cannot wake it that way.
    world.SetKind(bottom, BodyKind::Static);
    SettleAsleep();
    world.SetPose(bottom, {5, 0.5f, 0}, kIdentity);
    StepFor(world, 50);
    EXPECT_LT(world.Position(top).y, 1.0f);
}

// Bullet only works out the bounds of awake bodies in a step; whatever code does to a body
// must refresh them, or a box dropped onto a moved support finds nothing there.
struct SupportMove {
    const char* name;
    BodyKind kind;
    std::function<void(PhysicsWorld&, BodyId)> move;  // from x = 0 to x = 10
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SupportMove. Without it a case would be printed as raw bytes, since the struct has no stream
// operator.
void PrintTo(const SupportMove& m, std::ostream* os) {
    *os << m.name;
}

class SupportMoveTest : public PhysicsTest, public ::testing::WithParamInterface<SupportMove> {};

TEST_P(SupportMoveTest, ABoxDroppedWhereCodePutTheSupportLandsOnIt) {
    PhysicsWorld world;
    BodyDesc slab;
    slab.kind = GetParam().kind;
    slab.position = {0, 1, 0};
    slab.halfExtents = {1, 0.1f, 1};
    const BodyId support = world.AddBody(slab);
    const BodyId resting = world.AddBody(Box({-10, 0.5f, 0}));  // the world's rest, asleep
    world.AddBody(Ground());
    StepFor(world, 150);
    ASSERT_TRUE(world.IsSleeping(resting));

    GetParam().move(world, support);
    StepFor(world, 2);
    // The underside starts at 2.75 and the slab's top is at 1.1, a fall of 1.65 m that takes about
    // 0.58 s, or 29 of the 100 steps.
    const BodyId dropped = world.AddBody(Box({10, 3, 0}, glm::vec3(0.25f)));
    StepFor(world, 100);
    // Slab top 1.1 plus the half height 0.25 gives 1.35; a box that fell through would rest at
    // 0.25.
    EXPECT_NEAR(world.Position(dropped).y, 1.35f, 0.05f) << "on the support, not the ground";
}

INSTANTIATE_TEST_SUITE_P(Moves, SupportMoveTest,
                         ::testing::Values(SupportMove{"StaticPlaced", BodyKind::Static,
                                                       [](auto& w, BodyId b) {
                                                           w.SetPose(b, {10, 1, 0}, kIdentity);
                                                       }},
                                           SupportMove{"KinematicPlaced", BodyKind::Kinematic,
                                                       [](auto& w, BodyId b) {
                                                           w.SetPose(b, {10, 1, 0}, kIdentity);
                                                       }},
                                           SupportMove{
                                               "KinematicMoved", BodyKind::Kinematic,
                                               [](auto& w, BodyId b) {
                                                   w.MoveKinematic(b, {10, 1, 0}, kIdentity);
                                               }},
                                           SupportMove{"PlacedWhileOutOfTheWorld", BodyKind::Static,
                                                       [](auto& w, BodyId b) {
                                                           w.SetInSimulation(b, false);
                                                           // The pose is set while the body is out of the
                                                           // simulation and has to hold once it returns.
                                                           w.SetPose(b, {10, 1, 0}, kIdentity);
                                                           w.SetInSimulation(b, true);
                                                       }},
                                           SupportMove{"Widened", BodyKind::Static,
                                                       [](auto& w, BodyId b) {
                                                           // The centre stays at x = 0; a half width of 11 is
                                                           // what brings the slab under the drop point at x =
                                                           // 10.
                                                           w.SetHalfExtents(b, {11, 0.1f, 1});
                                                       }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Keeps the order of MovedBodies, so comparing the result with a vector checks the order as well
// as the members.
std::vector<BodyId> MovedIds(const PhysicsWorld& world) {
    std::vector<BodyId> ids;
    for (const BodyPose& p : world.MovedBodies()) ids.push_back(p.id);
    return ids;
}

// The scene hands poses back only for the bodies a step names as moved: a body missing from
// the list would leave its object behind, a sleeping one on it costs every step.
TEST_F(StackTest, AStepNamesTheBodiesItMayHaveMovedWithTheirPoses) {
    BodyDesc lift = Box({5, 0.5f, 0});
    lift.kind = BodyKind::Kinematic;
    const BodyId kinematic = world.AddBody(lift);
    SettleAsleep();
    const BodyId falling = world.AddBody(Box({-5, 50, 0}));
    world.MoveKinematic(kinematic, {5, 1, 0}, kIdentity);
    world.Step(kDt);
    // The kinematic lift is not expected either, although code has just given it a new pose.
    ASSERT_EQ(MovedIds(world), std::vector<BodyId>{falling}) << "not the sleeping stack";
    const BodyPose& pose = world.MovedBodies()[0];
    // Exact equality is meant: the list must carry the very values the getters return, with no
    // rounding in between.
    EXPECT_EQ(pose.position, world.Position(falling));
    EXPECT_EQ(pose.rotation, world.Rotation(falling));

    world.SetPose(top, {0, 1.5f, 0.5f}, kIdentity);  // code moves one: both of the stack wake
    world.Step(kDt);
    // The ids come in the order the bodies were added, with the kinematic one, added between top
    // and falling, left out.
    EXPECT_EQ(MovedIds(world), (std::vector<BodyId>{bottom, top, falling}));

    world.RemoveBody(falling);
    // Read without another step, so RemoveBody itself must drop the entry from the list.
    EXPECT_EQ(MovedIds(world), (std::vector<BodyId>{bottom, top})) << "no stale body";
    world.SetInSimulation(bottom, false);
    world.Step(kDt);
    // The top box is still listed because losing its support keeps it awake and falling.
    EXPECT_EQ(MovedIds(world), std::vector<BodyId>{top}) << "out of the world, out of the list";
}

}  // namespace
}  // namespace platform::physics_test
