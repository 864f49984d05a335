/*
 * Checks the events of trigger volumes: an enter on the first overlapping step, a stay on each
 * overlapping step, and no contact or push. The event lists describe the latest step, so the tests
 * read them right after Step and keep their own totals. TriggerTest offers a world with zero
 * gravity in which bodies drift or hang in place; tests that need gravity or a fresh world per
 * case build their own. Which bodies a zone senses is checked against zones of all three kinds.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "physics_test_support.h"

namespace platform::physics_test {
namespace {

// The roles matter: an event with trigger and other exchanged does not match.
bool Contains(const std::vector<TriggerEvent>& events, BodyId trigger, BodyId other) {
    for (const TriggerEvent& e : events) {
        if (e.trigger == trigger && e.other == other) return true;
    }
    return false;
}

// Sets no position, and the tests count on the default being the origin; the zone then reaches
// from -1 to 1 on each axis.
BodyDesc TriggerZone(BodyKind kind = BodyKind::Static) {
    BodyDesc d;
    d.kind = kind;
    d.isTrigger = true;
    d.halfExtents = glm::vec3(1.0f);
    return d;
}

class TriggerTest : public PhysicsTest {
  protected:
    PhysicsWorld world{glm::vec3(0.0f)};
};

TEST_F(TriggerTest, BoxPassingThroughEntersOnceAndStaysEveryStepWhileOverlapping) {
    const BodyId zone = world.AddBody(TriggerZone());
    // Starts 0.05 m off a step boundary so no step sees the faces exactly touching.
    const BodyId box = world.AddBody(Box({-3.05f, 0, 0}));
    world.SetVelocity(box, {5, 0, 0});  // 0.1 m per step

    int enters = 0;
    int stays = 0;
    // Seventy steps of 0.1 m take the box from -3.05 to about 3.95, well clear of the zone on the
    // far side.
    for (int i = 0; i < 70; ++i) {
        // Touches are found on the poses the bodies have when the step begins.
        const float x = world.Position(box).x;
        const bool overlapping = std::abs(x) < 1.5f;  // 1.0 zone + 0.5 box
        world.Step(kDt);
        SCOPED_TRACE(testing::Message() << "step " << i << " x " << x);
        EXPECT_EQ(Contains(world.TriggerStays(), zone, box), overlapping);
        // The size check also catches a pair reported twice, which Contains alone would miss.
        EXPECT_EQ(world.TriggerStays().size(), overlapping ? 1u : 0u);
        const bool entered = Contains(world.TriggerEnters(), zone, box);
        // stays still holds the count from before this step, so the increments must remain below
        // this line.
        EXPECT_EQ(entered, overlapping && stays == 0) << "enter only with the first stay";
        EXPECT_TRUE(world.ContactEnters().empty()) << "triggers never make contacts";
        enters += entered;
        stays += overlapping;
    }
    EXPECT_EQ(enters, 1);
    // The box overlaps from x = -1.45 to x = 1.45 in steps of 0.1 m, which makes 30 positions.
    EXPECT_EQ(stays, 30);
    EXPECT_NEAR(world.Velocity(box).x, 5.0f, 1e-4f) << "a trigger does not push back";
}

TEST_F(TriggerTest, LeavingAndComingBackEntersAgain) {
    const BodyId zone = world.AddBody(TriggerZone());
    const BodyId box = world.AddBody(Box({0, 0, 0}));
    world.Step(kDt);
    EXPECT_TRUE(Contains(world.TriggerEnters(), zone, box));
    world.SetPose(box, {10, 0, 0}, glm::quat(1, 0, 0, 0));
    // The steps spent apart end the overlap; without them the return would be a continued stay and
    // not a new enter.
    StepFor(world, 3);
    EXPECT_TRUE(world.TriggerStays().empty());
    world.SetPose(box, {0.5f, 0, 0}, glm::quat(1, 0, 0, 0));
    world.Step(kDt);
    EXPECT_TRUE(Contains(world.TriggerEnters(), zone, box));
}

struct SensedCase {
    const char* name;
    BodyKind otherKind;
    bool otherIsTrigger;
    bool sensed;
};

class TriggerSensesTest : public TriggerTest, public ::testing::WithParamInterface<SensedCase> {};

TEST_P(TriggerSensesTest, SensesOnlyDynamicAndKinematicSolidBodies) {
    const SensedCase& c = GetParam();
    // What a zone senses must not depend on its own kind. A new world for each kind keeps earlier
    // bodies out of the counts.
    for (BodyKind zoneKind : {BodyKind::Static, BodyKind::Kinematic, BodyKind::Dynamic}) {
        PhysicsWorld w{glm::vec3(0.0f)};
        const BodyId zone = w.AddBody(TriggerZone(zoneKind));
        // Only 0.3 m from the zone's centre, so the overlap is deep and an absent event cannot be
        // blamed on the distance.
        BodyDesc other = Box({0.3f, 0, 0});
        other.kind = c.otherKind;
        other.isTrigger = c.otherIsTrigger;
        const BodyId otherId = w.AddBody(other);
        w.Step(kDt);
        SCOPED_TRACE(static_cast<int>(zoneKind));
        EXPECT_EQ(Contains(w.TriggerEnters(), zone, otherId), c.sensed);
        // The total covers the opposite pairing too: with two triggers, neither may report the
        // other.
        EXPECT_EQ(w.TriggerStays().size(), c.sensed ? 1u : 0u);
        EXPECT_TRUE(w.ContactEnters().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Others, TriggerSensesTest,
    ::testing::Values(SensedCase{"Dynamic", BodyKind::Dynamic, false, true},
                      SensedCase{"Kinematic", BodyKind::Kinematic, false, true},
                      SensedCase{"Static", BodyKind::Static, false, false},
                      SensedCase{"AnotherTrigger", BodyKind::Dynamic, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerTest, RestingBodyKeepsStayingAfterFallingAsleep) {
    PhysicsWorld w;  // with gravity, so the box can settle on the ground
    w.AddBody(Ground());
    BodyDesc zone = TriggerZone();
    // Raises the zone to span y = -0.5 to 1.5, so the resting box, from 0 to 1, lies wholly inside
    // it.
    zone.position = {0, 0.5f, 0};
    const BodyId zoneId = w.AddBody(zone);
    const BodyId box = w.AddBody(Box({0, 0.5f, 0}));
    StepFor(w, 200);
    // The box must really be asleep here, or the step below would only repeat the awake case.
    ASSERT_TRUE(w.IsSleeping(box));
    w.Step(kDt);
    EXPECT_TRUE(Contains(w.TriggerStays(), zoneId, box));
    // Falling asleep must not end the overlap, as a later step would then report the same box as
    // entering again.
    EXPECT_TRUE(w.TriggerEnters().empty());
}

}  // namespace
}  // namespace platform::physics_test
