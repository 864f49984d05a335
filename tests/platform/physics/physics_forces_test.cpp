/*
 * Checks how pushes change the motion of a body in a PhysicsWorld: impulses, forces, torque from
 * off-centre forces, frozen rotation and drag. ForceTest supplies a world with zero gravity, and
 * the parameterised fixtures derive from it to run one test body over a table of cases. A test
 * adds a body, pushes it, then reads its velocity back, at once for an impulse but only after Step
 * for a force. Expected values are worked out from mass and kDt, so they follow the step length if
 * it changes.
 */
#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/norm.hpp>

#include "physics_test_support.h"

namespace platform::physics_test {
namespace {

// Forces are easiest to read without gravity adding its own dv every step.
class ForceTest : public PhysicsTest {
  protected:
    PhysicsWorld world{glm::vec3(0.0f)};

    // Each box gets a place of its own so that boxes of one test never touch.
    BodyId AddBox(float mass) {
        // BodyCount is read before the box is added, so the first box lands at x = 0 and the
        // second at x = 3, which leaves 2 m between unit cubes.
        BodyDesc d = Box({3.0f * static_cast<float>(world.BodyCount()), 0.0f, 0.0f});
        d.mass = mass;
        return world.AddBody(d);
    }
};

// Compares axis by axis, so the tolerance bounds each component and not the length of the
// difference.
void ExpectVec3Near(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct ImpulseCase {
    float mass;
    glm::vec3 impulse;
    // Expected velocity from rest, impulse / mass: {3, 0, -1} on 0.5 kg gives {6, 0, -2}.
    glm::vec3 velocity;
};

class ImpulseTest : public ForceTest, public ::testing::WithParamInterface<ImpulseCase> {};

TEST_P(ImpulseTest, ChangesVelocityAtOnceByImpulseOverMass) {
    const ImpulseCase& c = GetParam();
    const BodyId id = AddBox(c.mass);
    world.AddImpulse(id, c.impulse);
    // Read before any step has run, so an impulse that was merely queued would fail here.
    ExpectVec3Near(world.Velocity(id), c.velocity);
    // An impulse is spent when applied; the steps after it add nothing.
    StepFor(world, 3);
    ExpectVec3Near(world.Velocity(id), c.velocity);
}

INSTANTIATE_TEST_SUITE_P(Masses, ImpulseTest,
                         ::testing::Values(ImpulseCase{1.0f, {0, 0, 20}, {0, 0, 20}},
                                           ImpulseCase{2.0f, {0, 0, 20}, {0, 0, 10}},
                                           ImpulseCase{0.5f, {3, 0, -1}, {6, 0, -2}}));

TEST_F(ForceTest, ImpulseUsesTheMassSetLater) {
    const BodyId id = AddBox(1.0f);
    // The new mass must be the divisor: 8 / 4 = 2, where the mass given at creation would yield 8.
    world.SetMass(id, 4.0f);
    world.AddImpulse(id, {8, 0, 0});
    ExpectVec3Near(world.Velocity(id), {2, 0, 0});
}

TEST_F(ForceTest, ForceActsForOneStepOnly) {
    const BodyId id = AddBox(2.0f);
    world.AddForce(id, {10, 0, -4});
    ExpectVec3Near(world.Velocity(id), {0, 0, 0});  // nothing until the step runs
    world.Step(kDt);
    // Force * time / mass: 10 * 0.02 / 2 = 0.1 m/s on x and -0.04 m/s on z.
    const glm::vec3 dv = glm::vec3(10, 0, -4) * kDt / 2.0f;
    ExpectVec3Near(world.Velocity(id), dv);
    world.Step(kDt);
    // A force left in the accumulator after the first step would double the velocity to 0.2 m/s on
    // x.
    ExpectVec3Near(world.Velocity(id), dv);
}

TEST_F(ForceTest, ForcesInOneStepAddUp) {
    const BodyId id = AddBox(1.0f);
    world.AddForce(id, {5, 0, 0});
    // Applied at the body's own position the force has no lever arm, so it counts as a plain push:
    // (5 + 5) * 0.02 = 0.2 m/s.
    world.AddForceAtPosition(id, {5, 0, 0}, world.Position(id));
    world.Step(kDt);
    ExpectVec3Near(world.Velocity(id), {10 * kDt, 0, 0});
}

TEST_F(ForceTest, OffCentreForceSpinsTheBodyAboutTheCrossProductAxis) {
    const BodyId centre = AddBox(1.0f);
    const BodyId edge = AddBox(1.0f);
    const glm::vec3 force{0, 0, 10};
    world.AddForceAtPosition(centre, force, world.Position(centre));
    // The point is given in world space and lies 1 m from the centre, outside the half-metre box;
    // only the arm matters, not whether the point is on the body. The spin comes to -10 * 0.02 * 6
    // = -1.2 rad/s about y.
    world.AddForceAtPosition(edge, force, world.Position(edge) + glm::vec3(1, 0, 0));
    world.Step(kDt);

    // Same push on the centre of mass either way.
    ExpectVec3Near(world.Velocity(centre), force * kDt);
    ExpectVec3Near(world.Velocity(edge), force * kDt);
    ExpectVec3Near(world.AngularVelocity(centre), {0, 0, 0});
    // Torque r x F = (1,0,0) x (0,0,10) = (0,-10,0); a 1 kg unit cube has I = 1/6 kg m^2.
    ExpectVec3Near(world.AngularVelocity(edge), {0, -10.0f * kDt * 6.0f, 0}, 1e-3f);
}

TEST_F(ForceTest, FrozenRotationStaysFrozenUnderOffCentreForces) {
    const BodyId id = AddBox(1.0f);
    world.SetAngularVelocity(id, {0, 2, 0});  // already spinning when frozen
    world.SetFreezeRotation(id, true);
    EXPECT_TRUE(world.FreezeRotation(id));
    for (int i = 0; i < 20; ++i) {
        // The torque would be (0.5, 0.5, 0) x (0, 0, 10) = (5, -5, 0), so two axes are tried at
        // once.
        world.AddForceAtPosition(id, {0, 0, 10}, world.Position(id) + glm::vec3(0.5f, 0.5f, 0));
        world.AddImpulse(id, {0, 0, 0.1f});
        // Setting a spin directly is a second way to turn the body, and it must leave no trace
        // after the step either.
        world.SetAngularVelocity(id, {3, 3, 3});
        world.Step(kDt);
    }
    ExpectVec3Near(world.AngularVelocity(id), {0, 0, 0});
    // q and -q are the same rotation, hence the absolute value; a result of 1 means the body still
    // has its identity orientation.
    EXPECT_NEAR(std::abs(glm::dot(world.Rotation(id), glm::quat(1, 0, 0, 0))), 1.0f, 1e-6f);
    // Force and impulse together add 10 * 0.02 + 0.1 = 0.3 m/s per round, about 6 m/s after 20
    // rounds.
    EXPECT_GT(world.Velocity(id).z, 1.0f) << "the linear part of the force still applies";

    // Unfrozen, the same force turns it: the checks above can fail.
    world.SetFreezeRotation(id, false);
    world.AddForceAtPosition(id, {0, 0, 10}, world.Position(id) + glm::vec3(0.5f, 0.5f, 0));
    world.Step(kDt);
    EXPECT_GT(glm::length(world.AngularVelocity(id)), 0.1f);
}

TEST_F(ForceTest, FrozenRotationHoldsWhenHitOffCentre) {
    const BodyId frozen = world.AddBody(Box({0, 0, 0}));
    world.SetFreezeRotation(frozen, true);
    // A second box strikes the frozen one near its corner.
    const BodyId striker = world.AddBody(Box({-2, 0.8f, 0}));
    // The facing sides start 1 m apart and close by 0.16 m per step, so the boxes meet after about
    // seven steps. They overlap by only 0.2 m in height, which puts the blow well off centre.
    world.SetVelocity(striker, {8, 0, 0});
    StepFor(world, 40);
    // If the striker missed, the rotation checks below would pass without having tested anything.
    ASSERT_GT(world.Position(frozen).x, 0.1f) << "the strike must have landed";
    ExpectVec3Near(world.AngularVelocity(frozen), {0, 0, 0});
    EXPECT_NEAR(std::abs(glm::dot(world.Rotation(frozen), glm::quat(1, 0, 0, 0))), 1.0f, 1e-6f);
}

struct DragCase {
    float drag;
};

class DragTest : public ForceTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragTest, ScalesVelocityByOneOverOnePlusDragDtEachStep) {
    const BodyId id = AddBox(1.0f);
    world.SetDrag(id, GetParam().drag);
    world.SetVelocity(id, {10, 0, -5});
    // This form stays positive however large the drag: at 100 the factor is 1 / (1 + 2) = 1/3,
    // while 1 - drag * dt would be -1 and reverse the motion. Zero drag gives 1 and leaves the
    // velocity alone.
    const float factor = 1.0f / (1.0f + GetParam().drag * kDt);
    world.Step(kDt);
    ExpectVec3Near(world.Velocity(id), glm::vec3(10, 0, -5) * factor);
    world.Step(kDt);
    ExpectVec3Near(world.Velocity(id), glm::vec3(10, 0, -5) * factor * factor);
}

INSTANTIATE_TEST_SUITE_P(Drags, DragTest,
                         ::testing::Values(DragCase{0.0f}, DragCase{1.0f}, DragCase{5.0f},
                                           DragCase{100.0f}));

TEST_F(ForceTest, ForcesDoNotMoveStaticOrKinematicBodies) {
    // The static body is not removed before the kinematic one is added, so both sit at the origin
    // of one world; contacts push neither kind, so the overlap does not disturb the checks.
    for (BodyKind kind : {BodyKind::Static, BodyKind::Kinematic}) {
        BodyDesc d = Box({0, 0, 0});
        d.kind = kind;
        const BodyId id = world.AddBody(d);
        world.AddImpulse(id, {0, 0, 20});
        world.AddForce(id, {0, 0, 500});
        world.AddForceAtPosition(id, {0, 0, 500}, {1, 0, 0});
        StepFor(world, 5);
        ExpectVec3Near(world.Position(id), {0, 0, 0});
        ExpectVec3Near(world.Velocity(id), {0, 0, 0});
    }
}

}  // namespace
}  // namespace platform::physics_test
