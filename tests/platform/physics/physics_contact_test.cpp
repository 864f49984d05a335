#include <algorithm>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "physics_test_support.h"

namespace platform::physics_test {
namespace {

using M = CombineMode;

// A box dropped from 2 m onto the ground; returns the highest its centre gets after first
// touching the ground.
float ReboundPeak(const PhysicsMaterial& box, const PhysicsMaterial& ground) {
    PhysicsWorld world;
    BodyDesc g = Ground();
    g.material = ground;
    world.AddBody(g);
    BodyDesc b = Box({0, 2.5f, 0});
    b.material = box;
    const BodyId id = world.AddBody(b);
    bool landed = false;
    float peak = 0.0f;
    for (int i = 0; i < 250; ++i) {
        world.Step(kDt);
        landed = landed || !world.ContactEnters().empty();
        if (landed) peak = std::max(peak, world.Position(id).y);
    }
    EXPECT_TRUE(landed);
    return peak;
}

PhysicsMaterial Bouncy(float bounciness, CombineMode mode) {
    PhysicsMaterial m;
    m.bounciness = bounciness;
    m.bounceCombine = mode;
    return m;
}

TEST(BounceTest, PairBouncinessFollowsTheCombineRule) {
    // The box asks for Maximum over a dead ground: the pair bounces fully.
    const float lively = ReboundPeak(Bouncy(1.0f, M::Maximum), Bouncy(0.0f, M::Average));
    // The box asks for Minimum over a fully bouncy ground: the pair does not bounce at all.
    const float dead = ReboundPeak(Bouncy(0.0f, M::Minimum), Bouncy(1.0f, M::Average));
    // Both Average: half the bounciness, so somewhere in between.
    const float half = ReboundPeak(Bouncy(0.0f, M::Average), Bouncy(1.0f, M::Average));

    EXPECT_GT(lively, 2.0f) << "a fully bouncy pair comes back close to the drop height";
    EXPECT_NEAR(dead, 0.5f, 0.02f) << "a dead pair stays on the ground (centre at 0.5 m)";
    EXPECT_GT(half, dead + 0.2f);
    EXPECT_LT(half, lively - 0.5f);
}

// A box sliding at 4 m/s over the ground; returns how far it gets.
float SlideDistance(const PhysicsMaterial& box, const PhysicsMaterial& ground) {
    PhysicsWorld world;
    BodyDesc g = Ground();
    g.material = ground;
    world.AddBody(g);
    BodyDesc b = Box({0, 0.5f, 0});
    b.material = box;
    b.freezeRotation = true;  // slide, never tumble
    const BodyId id = world.AddBody(b);
    world.SetVelocity(id, {4, 0, 0});
    StepFor(world, 100);
    return world.Position(id).x;
}

PhysicsMaterial Grippy(float friction, CombineMode mode) {
    PhysicsMaterial m;
    m.friction = friction;
    m.frictionCombine = mode;
    return m;
}

TEST(FrictionTest, PairFrictionFollowsTheCombineRule) {
    // Minimum of 0 and 1: ice. Over 2 s at 4 m/s it slides about 8 m.
    const float ice = SlideDistance(Grippy(0.0f, M::Minimum), Grippy(1.0f, M::Average));
    // Average 0.5: stops after v^2 / (2 mu g) = 16 / 9.81, about 1.6 m.
    const float rough = SlideDistance(Grippy(0.0f, M::Average), Grippy(1.0f, M::Average));
    EXPECT_GT(ice, 7.5f);
    EXPECT_NEAR(rough, 16.0f / (2.0f * 0.5f * 9.81f), 0.3f);
}

class ContactEventTest : public PhysicsTest {
  protected:
    PhysicsWorld world;
    BodyId ground = world.AddBody(Ground());
};

TEST_F(ContactEventTest, RestingBoxReportsOneEnterNamingBothBodies) {
    const BodyId box = world.AddBody(Box({2, 0.5f, -1}));
    world.Step(kDt);
    ASSERT_EQ(world.ContactEnters().size(), 1u);
    const ContactEvent& e = world.ContactEnters()[0];
    EXPECT_EQ(e.a, std::min(ground, box));
    EXPECT_EQ(e.b, std::max(ground, box));
    // The touch is on the ground plane under the box.
    EXPECT_NEAR(e.point.y, 0.0f, 0.02f);
    EXPECT_NEAR(e.point.x, 2.0f, 0.5f);
    EXPECT_NEAR(e.point.z, -1.0f, 0.5f);

    // Resting for 10 s (and falling asleep on the way) is still the same touch.
    EXPECT_EQ(CountContactEnters(world, ground, box, 500), 0);
}

TEST_F(ContactEventTest, LiftedAndDroppedBoxReportsAFreshEnter) {
    const BodyId box = world.AddBody(Box({0, 0.5f, 0}));
    EXPECT_EQ(CountContactEnters(world, ground, box, 100), 1);
    world.SetPose(box, {0, 3, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(CountContactEnters(world, ground, box, 200), 1);
}

// Bullet leaves the contacts of sleeping bodies alone; they still touch all along.
TEST_F(ContactEventTest, AStackThatSleptWakesIntoTheTouchesItHad) {
    const BodyId bottom = world.AddBody(Box({0, 0.5f, 0}));
    const BodyId top = world.AddBody(Box({0, 1.5f, 0}));
    StepFor(world, 200);
    ASSERT_TRUE(world.IsSleeping(bottom) && world.IsSleeping(top));

    world.SetVelocity(top, {0.05f, 0, 0});  // wakes the stack; nothing comes apart
    const BodyId dropped = world.AddBody(Box({0, 3, 0}));
    std::vector<std::pair<BodyId, BodyId>> enters;
    for (int i = 0; i < 100; ++i) {
        world.Step(kDt);
        for (const ContactEvent& e : world.ContactEnters()) enters.push_back({e.a, e.b});
    }
    EXPECT_EQ(enters, (std::vector<std::pair<BodyId, BodyId>>{{top, dropped}}));
}

TEST_F(ContactEventTest, EveryBounceIsANewTouch) {
    BodyDesc d = Box({0, 2.5f, 0});
    d.material = Bouncy(0.8f, M::Maximum);
    const BodyId box = world.AddBody(d);
    EXPECT_GE(CountContactEnters(world, ground, box, 200), 3);
}

TEST_F(ContactEventTest, BodiesThatOnlyCodeMovesNeverReportTouchingEachOther) {
    BodyDesc block = Box({0, 0.5f, 0});
    block.kind = BodyKind::Static;
    const BodyId staticBox = world.AddBody(block);  // sunk into the ground
    block.kind = BodyKind::Kinematic;
    const BodyId kinematicA = world.AddBody(block);  // overlapping both...
    const BodyId kinematicB = world.AddBody(block);  // ...and each other
    for (int i = 0; i < 20; ++i) {
        world.Step(kDt);
        EXPECT_TRUE(world.ContactEnters().empty());
    }

    // A dynamic box landing on the pile reports touching each of them.
    const BodyId falling = world.AddBody(Box({0, 2.5f, 0}));
    std::vector<BodyId> touched;
    for (int i = 0; i < 100; ++i) {
        world.Step(kDt);
        for (const ContactEvent& e : world.ContactEnters()) {
            ASSERT_TRUE(e.a == falling || e.b == falling);
            touched.push_back(e.a == falling ? e.b : e.a);
        }
    }
    std::sort(touched.begin(), touched.end());
    EXPECT_EQ(touched, (std::vector<BodyId>{staticBox, kinematicA, kinematicB}));
}

}  // namespace
}  // namespace platform::physics_test
