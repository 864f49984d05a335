/*
 * Feeds the physics world NaN, infinite, zero, negative and out-of-range values and checks that it
 * logs them and carries on with usable state. Calls that change an existing body are refused
 * whole, while a damaged description or gravity is replaced by defaults. The log is shared state:
 * a test empties it with TakeRecent just before the call it judges, so what is found afterwards
 * belongs to that call. Most checks finish with a step, since a bad value that slipped in may only
 * show once the simulation runs.
 */
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "physics_test_support.h"

namespace platform::physics_test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// The glm constructor takes w first, so this is no rotation.
const glm::quat kIdentity{1, 0, 0, 0};

class BadInputTest : public PhysicsTest {
  protected:
    // Without gravity the box moves only through what a test does to it, which allows exact
    // expected positions.
    PhysicsWorld world{glm::vec3(0.0f)};
    BodyId box = world.AddBody(Box({1, 2, 3}));
};

// The name becomes the suffix of the generated test's name, so it must be unique and hold only
// letters, digits and underscores.
struct RejectedCase {
    const char* name;
    std::function<void(PhysicsWorld&, BodyId)> call;
};

class RejectedCallTest : public BadInputTest, public ::testing::WithParamInterface<RejectedCase> {};

// The box starts at x = 1 with 1 m/s, so after one step it must be at 1 + kDt. A refused call that
// still leaked a pose, velocity, force or size would upset one of the checks.
TEST_P(RejectedCallTest, IsLoggedAndLeavesTheBodyAsItWas) {
    world.SetVelocity(box, {1, 0, 0});
    Log::TakeRecent();
    // The call comes before the step, so a bad force that had merely been stored would be applied
    // in that step and show in the velocity.
    GetParam().call(world, box);
    EXPECT_FALSE(Log::TakeRecent().empty());
    world.Step(kDt);
    EXPECT_NEAR(world.Position(box).x, 1.0f + kDt, 1e-5f);
    EXPECT_EQ(world.Velocity(box), glm::vec3(1, 0, 0));
    EXPECT_EQ(world.Rotation(box), kIdentity);
    EXPECT_EQ(world.HalfExtents(box), glm::vec3(0.5f));
}

INSTANTIATE_TEST_SUITE_P(
    Calls, RejectedCallTest,
    ::testing::Values(RejectedCase{"NaNPosition",
                                   [](auto& w, BodyId b) {
                                       w.SetPose(b, {kNaN, 0, 0}, kIdentity);
                                   }},
                      RejectedCase{"ZeroRotation",
                                   [](auto& w, BodyId b) {
                                       w.SetPose(b, {0, 0, 0}, glm::quat(0, 0, 0, 0));
                                   }},
                      RejectedCase{"InfiniteVelocity",
                                   [](auto& w, BodyId b) {
                                       w.SetVelocity(b, {kInf, 0, 0});
                                   }},
                      RejectedCase{"NaNAngularVelocity",
                                   [](auto& w, BodyId b) {
                                       w.SetAngularVelocity(b, {0, kNaN, 0});
                                   }},
                      RejectedCase{"NaNImpulse",
                                   [](auto& w, BodyId b) {
                                       w.AddImpulse(b, {kNaN, 0, 0});
                                   }},
                      RejectedCase{"NaNForce",
                                   [](auto& w, BodyId b) {
                                       w.AddForce(b, {0, 0, kNaN});
                                   }},
                      RejectedCase{"NaNForcePoint",
                                   [](auto& w, BodyId b) {
                                       w.AddForceAtPosition(b, {0, 10, 0}, {kNaN, 0, 0});
                                   }},
                      RejectedCase{"ZeroMass", [](auto& w, BodyId b) { w.SetMass(b, 0.0f); }},
                      RejectedCase{"NaNHalfExtentsKeepAUsableBox",
                                   [](auto& w, BodyId b) {
                                       // One bad component is enough to refuse the whole size: y
                                       // and z are valid here, yet the extents must stay at 0.5 on
                                       // all axes.
                                       w.SetHalfExtents(b, {kNaN, 1, 1});
                                   }},
                      RejectedCase{"MoveKinematicOnDynamic",
                                   [](auto& w, BodyId b) {
                                       w.MoveKinematic(b, {9, 9, 9}, kIdentity);
                                   }},
                      RejectedCase{"UnknownKind",
                                   [](auto& w, BodyId b) { w.SetKind(b, BodyKind(42)); }},
                      RejectedCase{"UnknownIdZero",
                                   [](auto& w, BodyId) {
                                       // Zero is not the id of a body, so the box's own id is
                                       // ignored. The shared checks then show that the velocity
                                       // did not end up on the box instead.
                                       w.SetVelocity(0, {5, 5, 5});
                                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BadInputTest, BadStepIsSkippedAndLogged) {
    world.SetVelocity(box, {1, 0, 0});
    // The box has a velocity, so any step that was really simulated would move it off (1, 2, 3);
    // hence the exact comparison.
    for (float dt : {0.0f, -0.02f, kNaN, kInf}) {
        Log::TakeRecent();
        world.Step(dt);
        EXPECT_FALSE(Log::TakeRecent().empty()) << dt;
        EXPECT_EQ(world.Position(box), glm::vec3(1, 2, 3)) << dt;
    }
}

TEST_F(BadInputTest, NaNGravityFallsBackToEarthGravity) {
    // Only y is damaged, but the vector is replaced as a whole and not patched per component.
    world.SetGravity({0, kNaN, 0});
    EXPECT_EQ(world.Gravity(), glm::vec3(0, -9.81f, 0));
}

TEST_F(BadInputTest, DamagedDescriptionStillMakesAWorkingBody) {
    // Eight fields are damaged at once: position, rotation, extents, mass, drag, friction, kind
    // and detection. Each must be repaired and logged by itself, so the eight warnings also show
    // that the first fault does not end the checking.
    BodyDesc d;
    d.position = {kNaN, 1, 1};
    d.rotation = glm::quat(kNaN, 0, 0, 0);
    d.halfExtents = {kInf, 1, 1};
    d.mass = -3.0f;
    d.drag = kNaN;
    d.material.friction = kNaN;
    d.kind = BodyKind(9);
    d.detection = CollisionDetection(7);
    Log::TakeRecent();
    const BodyId id = world.AddBody(d);
    EXPECT_EQ(Log::TakeRecent().size(), 8u) << "one warning per damaged field";

    EXPECT_EQ(world.Position(id), glm::vec3(0.0f));
    EXPECT_EQ(world.Rotation(id), kIdentity);
    EXPECT_EQ(world.HalfExtents(id), glm::vec3(0.5f));
    EXPECT_EQ(world.Mass(id), 1.0f);
    EXPECT_EQ(world.Drag(id), 0.0f);
    EXPECT_EQ(world.Material(id).friction, PhysicsMaterial{}.friction);
    EXPECT_EQ(world.Kind(id), BodyKind::Dynamic);
    EXPECT_EQ(world.Detection(id), CollisionDetection::Discrete);
    // Shows the repaired body can really be simulated: an impulse of 2 on the fallback mass of 1
    // gives 2 m/s, so one step moves it 2 * kDt from the origin.
    world.AddImpulse(id, {2, 0, 0});
    world.Step(kDt);
    EXPECT_NEAR(world.Position(id).x, 2.0f * kDt, 1e-5f);
}

// The same zero mass is refused for the dynamic box in the cases above. A static body is not moved
// by forces, so here it must not even cause a warning.
TEST_F(BadInputTest, StaticBodiesMayLeaveTheirMassUnset) {
    BodyDesc d = Box({0, 0, 0});
    d.kind = BodyKind::Static;
    d.mass = 0.0f;
    Log::TakeRecent();
    world.AddBody(d);
    EXPECT_TRUE(Log::TakeRecent().empty());
}

TEST_F(BadInputTest, NegativeDragIsTakenAsNone) {
    world.SetDrag(box, -4.0f);
    EXPECT_EQ(world.Drag(box), 0.0f);
    // Negative drag used as it stands would speed the box up; the velocity must come out of the
    // step exactly as it went in.
    world.SetVelocity(box, {3, 0, 0});
    world.Step(kDt);
    EXPECT_EQ(world.Velocity(box), glm::vec3(3, 0, 0));
}

}  // namespace
}  // namespace platform::physics_test
