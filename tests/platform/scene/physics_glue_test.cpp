/*
 * Lets simulated time run over a scene and checks that game objects and their physics bodies stay
 * in step in both directions: a step moves the transform, and code that moves, scales or
 * deactivates an object reaches its body. Tests put cubes over the fixture's ground, advance with
 * Seconds or Frames, then compare transforms with scene.Physics() or read a HookRecorder.
 * Recorders are attached before the time they measure, and their counters run on through a test,
 * so later checks expect totals.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/scene_test_support.h"

namespace platform {
namespace {

using testing::Contains;

// No bounce, so that a dropped cube touches the ground exactly once.
constexpr PhysicsMaterial kDead{0.0f, 0.6f, CombineMode::Minimum, CombineMode::Average};

/// A 20 m static ground whose top is at y = 0, and unit cubes dropped on it.
class PhysicsGlueTest : public SceneTest {
  protected:
    PhysicsGlueTest() : ground(scene.CreateObject("Ground")) {
        // The box is 1 m thick and centred at y = -0.5, which puts its top at 0. A resting unit
        // cube therefore has its centre at y = 0.5, the height most checks below expect.
        AddBox(ground, {0, -0.5f, 0}, {20, 1, 20}, false, kDead);
        groundHooks = &Recorder(ground, "ground");
    }

    GameObject& Cube(glm::vec3 at, const std::string& name = "Cube") {
        GameObject& o = scene.CreateObject(name);
        AddBox(o, at, glm::vec3(1.0f), true, kDead);
        return o;
    }

    GameObject& ground;
    HookRecorder* groundHooks = nullptr;
};

TEST_F(PhysicsGlueTest, ADynamicCubeComesToRestOnStaticGround) {
    GameObject& cube = Cube({0, 2, 0});
    Seconds(0.2);
    // Asks just for some movement, while the cube is on its way down; the resting height is
    // checked after the longer run.
    EXPECT_LT(cube.transform().Position().y, 2.0f) << "the transform follows the body";

    Seconds(3.0);
    ExpectNear(cube.transform().Position(), {0, 0.5f, 0}, 0.02f);
    EXPECT_LT(glm::length(cube.GetComponent<Rigidbody>()->Velocity()), 0.05f);
    ExpectNear(scene.Physics().Position(cube.GetComponent<BoxCollider>()->Body()),
               cube.transform().Position(), 1e-4f);
}

// The scene watches its awake bodies fall: a cube that lands is squashed for a moment, and
// once the board is at rest nothing is watched and nothing changes shape.
TEST_F(PhysicsGlueTest, ALandingCubeIsSquashedAMomentAndARestingOneIsLeftAlone) {
    GameObject& cube = Cube({0, 3, 0});
    bool squashed = false;
    // Looks after every frame and stops at the first changed shape, because the squash is brief
    // and a single look after 1.5 s could miss it.
    for (int i = 0; i < FramesIn(1.5) && !squashed; ++i) {
        Frames(1);
        const glm::mat4 world = cube.transform().LocalToWorld();
        squashed = scene.effects.ShapeOf(&cube, world) != world;
    }
    EXPECT_TRUE(squashed) << "the landing was seen";
    Seconds(4.0);
    // The checks on a resting cube mean something only once the body sleeps, so the test stops
    // here if it does not.
    ASSERT_TRUE(scene.Physics().IsSleeping(cube.GetComponent<BoxCollider>()->Body()));
    EXPECT_FALSE(scene.Physics().AnyAwake());
    const glm::mat4 world = cube.transform().LocalToWorld();
    EXPECT_EQ(scene.effects.ShapeOf(&cube, world),
              world);  // code that moves a body counts as waking it
    cube.GetComponent<Rigidbody>()->SetVelocity({0, 1, 0});
    EXPECT_TRUE(scene.Physics().AnyAwake());
}

TEST_F(PhysicsGlueTest, AContactReachesBothObjectsOncePerTouch) {
    GameObject& cube = Cube({0, 1.5f, 0});
    HookRecorder& cubeHooks = Recorder(cube, "cube");
    Seconds(2.0);
    EXPECT_EQ(cubeHooks.contacts, 1);
    // The two sides are told of each other: the cube's recorder names the ground, and the ground's
    // names the cube.
    EXPECT_EQ(cubeHooks.lastContact, &ground);
    EXPECT_EQ(groundHooks->contacts, 1);
    EXPECT_EQ(groundHooks->lastContact, &cube);

    // Lifted by code and dropped again: a new touch.
    cube.transform().SetPosition({0, 1.5f, 0});
    Seconds(2.0);
    // The counters were not reset, so the second landing brings them from 1 to 2.
    EXPECT_EQ(cubeHooks.contacts, 2);
    EXPECT_EQ(groundHooks->contacts, 2);
}

TEST_F(PhysicsGlueTest, TwoCubesTouchingTellEachOther) {
    GameObject& a = Cube({0, 0.5f, 0}, "A");
    GameObject& b = Cube({3, 0.5f, 0}, "B");
    HookRecorder& aHooks = Recorder(a, "a");
    HookRecorder& bHooks = Recorder(b, "b");
    // Lets both cubes settle first, so that their contacts with the ground fall before the lists
    // are cleared.
    Seconds(0.5);
    b.GetComponent<Rigidbody>()->SetVelocity({-8, 0, 0});  // slides the 2 m gap despite friction
    aHooks.touched.clear();
    bHooks.touched.clear();
    Seconds(1.0);
    // Looks for the other cube among the entries instead of comparing the whole list, so a further
    // ground contact during the slide does no harm.
    EXPECT_THAT(aHooks.touched, Contains(&b));
    EXPECT_THAT(bHooks.touched, Contains(&a));
}

TEST_F(PhysicsGlueTest, ATriggerIsToldOfAnObjectEnteringAndStayingInside) {
    GameObject& zone = scene.CreateObject("Zone");
    {
        Scene::Construction building(scene);
        // The zone spans y = 2 to 3. The cube starts above it, with its bottom at 4.5, and comes
        // to rest below it, with its top at 1, so it passes through exactly once.
        zone.transform().SetPosition({0, 2.5f, 0});
        BoxCollider& c = zone.AddComponent<BoxCollider>();
        c.size = {3, 1, 3};
        c.isTrigger = true;
    }
    HookRecorder& zoneHooks = Recorder(zone, "zone");
    GameObject& cube = Cube({0, 5, 0});

    Seconds(3.0);
    EXPECT_EQ(zoneHooks.triggerEnters, 1);
    EXPECT_GE(zoneHooks.triggerStays, 2) << "the cube falls through for several steps";
    EXPECT_EQ(zoneHooks.contacts, 0) << "a trigger does not collide";
    ExpectNear(cube.transform().Position(), {0, 0.5f, 0}, 0.02f);  // fell through

    const int stays = zoneHooks.triggerStays;
    Seconds(1.0);
    EXPECT_EQ(zoneHooks.triggerStays, stays) << "nothing is inside any more";
}

TEST_F(PhysicsGlueTest, ADeactivatedObjectStopsMovingAndReportsNothing) {
    GameObject& cube = Cube({0, 3, 0});
    HookRecorder& cubeHooks = Recorder(cube, "cube");
    Seconds(0.2);
    cube.SetActive(false);
    const glm::vec3 frozenAt = cube.transform().Position();
    // A centre above 1 means a bottom above 0.5, so the cube was still in the air when it was
    // switched off. The zero contact counts below depend on that.
    ASSERT_GT(frozenAt.y, 1.0f);

    Seconds(2.0);
    EXPECT_EQ(cube.transform().Position(), frozenAt);
    EXPECT_FALSE(cube.GetComponent<BoxCollider>()->InSimulation());
    EXPECT_EQ(cubeHooks.contacts, 0);
    EXPECT_EQ(groundHooks->contacts, 0);

    cube.SetActive(true);
    Seconds(2.0);
    ExpectNear(cube.transform().Position(), {0, 0.5f, 0}, 0.02f);
    EXPECT_EQ(cubeHooks.contacts, 1);
}

TEST_F(PhysicsGlueTest, MovingAnObjectByCodeMovesItsBody) {
    GameObject& cube = Cube({0, 0.5f, 0});
    Seconds(0.5);
    // The height stays at 0.5 and the new place is still over the ground, so the cube has no
    // reason to fall or be pushed once it is moved.
    cube.transform().SetPosition({4, 0.5f, -2});
    cube.transform().SetEulerAngles({0, 45, 0});
    Frames(2);

    const BodyId body = cube.GetComponent<BoxCollider>()->Body();
    ExpectNear(scene.Physics().Position(body), {4, 0.5f, -2}, 0.01f);
    EXPECT_NEAR(EulerFromQuat(scene.Physics().Rotation(body)).y, 45.0f, 0.1f);
    Seconds(1.0);
    ExpectNear(cube.transform().Position(), {4, 0.5f, -2}, 0.02f);  // stays where it was put
}

TEST_F(PhysicsGlueTest, MovingAStaticParentMovesItsChildrensBodies) {
    // A platform whose floor is a child, as the game's boards are built.
    GameObject& platform = scene.CreateObject("Platform");
    GameObject& floor = scene.CreateObject("Floor");
    floor.SetParent(&platform);
    // The floor's top is at 5 + 0.1 = 5.1, so a unit cube on it rests at 5.6. Left at x = 0 it
    // would span -1 to 1, and the cube dropped at x = 10 would miss it.
    AddBox(floor, {0, 5, 0}, {2, 0.2f, 2}, false, kDead);
    Frames(1);

    platform.transform().SetPosition({10, 0, 0});
    GameObject& cube = Cube({10, 7, 0});
    Seconds(2.0);
    ExpectNear(cube.transform().Position(), {10, 5.6f, 0}, 0.03f);  // on the moved floor
}

TEST_F(PhysicsGlueTest, ScalingAnObjectByCodeResizesItsBody) {
    GameObject& cube = Cube({0, 0.5f, 0});
    Seconds(0.5);
    // The cube grows about its centre at y = 0.5, so its bottom is suddenly at -0.5, inside the
    // ground. The time that follows lets it be pushed up to y = 1, with half extents of 0.5 * 2 =
    // 1.
    cube.transform().SetLocalScale(2.0f);
    Seconds(1.5);
    ExpectNear(scene.Physics().HalfExtents(cube.GetComponent<BoxCollider>()->Body()),
               glm::vec3(1.0f), 1e-4f);
    EXPECT_NEAR(cube.transform().Position().y, 1.0f, 0.03f) << "rests on its bigger bottom";
}

// The game's cubes hang under pool holders; poses go back only for bodies a step moved.
TEST_F(PhysicsGlueTest, ACubeUnderATurnedHolderFollowsItsBodyAsleepAwakeAndWhenTheHolderMoves) {
    GameObject& holder = scene.CreateObject("Holder");
    holder.transform().SetPosition({2, 0, 1});
    holder.transform().SetEulerAngles({0, 90, 0});
    GameObject& cube = Cube({2, 3, 1});
    // The cube is placed in world space and parented afterwards. The checks for x = 2 and z = 1
    // rely on parenting that keeps the world position, although the holder is moved and turned.
    cube.SetParent(&holder);
    const BodyId body = cube.GetComponent<BoxCollider>()->Body();
    Seconds(4.0);
    ASSERT_TRUE(scene.Physics().IsSleeping(body));
    ExpectNear(cube.transform().Position(), {2, 0.5f, 1}, 0.02f);
    ExpectNear(cube.transform().Position(), scene.Physics().Position(body), 1e-4f);

    holder.transform().SetPosition({2, 0, 4});  // carries the sleeping cube along
    Seconds(2.0);
    // The holder went from z = 1 to z = 4, so the body must have gone the same 3 m while the
    // cube's place under the holder stayed the same.
    ExpectNear(scene.Physics().Position(body), {2, 0.5f, 4}, 0.02f);
    ExpectNear(cube.transform().Position(), scene.Physics().Position(body), 1e-4f);

    // Woken by a hit, not by code: its object follows again.
    GameObject& other = Cube({-3, 0.5f, 4});
    Seconds(0.5);
    other.GetComponent<Rigidbody>()->SetVelocity({10, 0, 0});
    Seconds(1.5);
    EXPECT_GT(scene.Physics().Position(body).x, 2.3f) << "knocked along";
    ExpectNear(cube.transform().Position(), scene.Physics().Position(body), 1e-4f);
    const glm::quat turn = cube.transform().Rotation();
    const glm::quat bodyTurn = scene.Physics().Rotation(body);
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped; a value near 1 means equal turns.
    EXPECT_GT(std::abs(glm::dot(turn, bodyTurn)), 0.9999f);
}

TEST_F(PhysicsGlueTest, CodeMovingASleepingCubeMovesItsBodyAndTheObjectStaysPut) {
    GameObject& cube = Cube({0, 0.5f, 0});
    const BodyId body = cube.GetComponent<BoxCollider>()->Body();
    Seconds(3.0);
    ASSERT_TRUE(scene.Physics().IsSleeping(body));
    cube.transform().SetPosition({3, 0.5f, 3});
    Frames(2);  // a frame may run no physics step
    ExpectNear(scene.Physics().Position(body), {3, 0.5f, 3}, 0.01f);
    // Fails if the body's old pose is written back over the position that code has just set.
    ExpectNear(cube.transform().Position(), scene.Physics().Position(body), 1e-4f);
}

}  // namespace
}  // namespace platform
