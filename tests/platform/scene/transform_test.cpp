/*
 * Checks the scene's spatial maths: Euler angles to quaternions and back, parents carrying
 * children, world values kept between reads, active state through the hierarchy, and the camera's
 * mapping between screen and world. Most tests go through a conversion and its inverse, or compare
 * two ways to the same value, rather than listing raw matrices. Angles are in degrees, applied
 * about z, then x, then y. Camera tests set the scene's screen size before projecting, since the
 * mapping depends on it.
 */
#include <functional>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scene/camera.h"
#include "support/scene_test_support.h"

namespace platform {
namespace {

// An input turn and the angles expected back, which differ where an input angle lies outside 0 to
// 360.
struct EulerCase {
    glm::vec3 given;
    glm::vec3 reported;
};
void PrintTo(const EulerCase& c, std::ostream* os) {
    *os << VecText(c.given);
}

class EulerRoundTrip : public testing::TestWithParam<EulerCase> {};

TEST_P(EulerRoundTrip, ReportsTheSameTurnWithEachAngleIn0To360) {
    const EulerCase& c = GetParam();
    const glm::vec3 reported = EulerFromQuat(QuatFromEuler(c.given));
    ExpectNear(reported, c.reported, 2e-3f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(reported[i], 0.0f);
        // The tolerance above would accept 360 in place of 359.999, so this strict bound is what
        // rejects it. Floats near 360 are about 0.00003 apart, so adding 360 to a tiny negative
        // angle can round up to exactly 360.
        EXPECT_LT(reported[i], 360.0f);
    }
    // Whatever the numbers, the reported angles must turn things the same way.
    const glm::quat back = QuatFromEuler(reported);
    // Turned axes are compared instead of quaternions, because q and -q are the same turn. A y
    // angle of 370 gives a half angle of 185 degrees and 10 gives 5, so their quaternions have
    // opposite signs.
    for (glm::vec3 axis : {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)})
        ExpectNear(back * axis, QuatFromEuler(c.given) * axis, 1e-4f);
}

// The cases cover negative angles (-90 becomes 270), more than a full turn (370 becomes 10), all
// three axes together, a pitch just short of straight up, and an angle just below zero.
INSTANTIATE_TEST_SUITE_P(
    Angles, EulerRoundTrip,
    testing::Values(EulerCase{{0, 0, 0}, {0, 0, 0}}, EulerCase{{0, -90, 0}, {0, 270, 0}},
                    EulerCase{{0, 90, 0}, {0, 90, 0}}, EulerCase{{-30, 0, 0}, {330, 0, 0}},
                    EulerCase{{53, 0, 0}, {53, 0, 0}}, EulerCase{{0, 0, -45}, {0, 0, 315}},
                    EulerCase{{30, 45, 60}, {30, 45, 60}}, EulerCase{{10, 370, 0}, {10, 10, 0}},
                    EulerCase{{0, 180, 0}, {0, 180, 0}}, EulerCase{{-89, 200, 10}, {271, 200, 10}},
                    EulerCase{{0, -0.001f, 0}, {0, 359.999f, 0}}));

// In both checks the first turn puts the vector on the y axis, where the y turn can no longer move
// it. Any other result therefore points to a different order.
TEST(EulerOrder, TurnsAboutZThenXThenY) {
    // A quarter turn about z then y leaves x pointing up; the other order would leave it
    // pointing back.
    ExpectNear(QuatFromEuler({0, 90, 90}) * glm::vec3(1, 0, 0), {0, 1, 0}, 1e-5f);
    // A quarter turn about x then y leaves z pointing down.
    ExpectNear(QuatFromEuler({90, 90, 0}) * glm::vec3(0, 0, 1), {0, -1, 0}, 1e-5f);
}

// At a pitch of 90 the y and z turns share one axis, so only their difference counts: {90, 30, 20}
// is the same turn as {90, 10, 0}. The reported z must be 0, and the comparison below shows that y
// took up the rest.
TEST(EulerOrder, StraightUpOrDownFoldsTheTurnIntoY) {
    const glm::vec3 reported = EulerFromQuat(QuatFromEuler({90, 30, 20}));
    // Looser than the check on z, since the sine of an angle near 90 hardly changes and small
    // rounding errors become larger angle errors.
    EXPECT_NEAR(reported.x, 90.0f, 1e-2f);
    EXPECT_NEAR(reported.z, 0.0f, 1e-3f);
    const glm::quat back = QuatFromEuler(reported);
    ExpectNear(back * glm::vec3(1, 0, 0), QuatFromEuler({90, 30, 20}) * glm::vec3(1, 0, 0), 1e-3f);
}

using TransformTest = SceneTest;

TEST_F(TransformTest, MovingAndTurningAParentCarriesItsChildren) {
    GameObject& parent = scene.CreateObject("Parent");
    GameObject& child = scene.CreateObject("Child");
    parent.transform().SetPosition({1, 0, 0});
    child.transform().SetPosition({1, 0, 2});
    child.SetParent(&parent);
    ExpectNear(child.transform().Position(), {1, 0, 2}, 1e-6f);  // re-parenting keeps it put
    ExpectNear(child.transform().LocalPosition(), {0, 0, 2}, 1e-6f);

    parent.transform().SetPosition({3, 1, 0});
    ExpectNear(child.transform().Position(), {3, 1, 2}, 1e-5f);

    parent.transform().SetEulerAngles({0, 90, 0});
    ExpectNear(child.transform().Position(), {5, 1, 0}, 1e-5f);  // +z turned to +x
    EXPECT_NEAR(child.transform().EulerAngles().y, 90.0f, 1e-3f);

    parent.transform().SetLocalScale(2.0f);
    // The child's local offset stays {0, 0, 2} throughout. Turned it is {2, 0, 0}, doubled {4, 0,
    // 0}, and added to the parent at {3, 1, 0} it gives {7, 1, 0}.
    ExpectNear(child.transform().Position(), {7, 1, 0}, 1e-5f);
    ExpectNear(child.transform().LossyScale(), glm::vec3(2.0f), 1e-6f);
}

TEST_F(TransformTest, MovingAParentMarksItsChildrenMovedForPhysics) {
    GameObject& parent = scene.CreateObject("Parent");
    GameObject& child = scene.CreateObject("Child");
    child.SetParent(&parent);
    // Clears the mark left from setting up, so that Moved below can only come from the parent's
    // change.
    child.transform().ClearMoved();
    parent.transform().SetPosition({0, 1, 0});
    EXPECT_TRUE(child.transform().Moved());
    // A move alone must not count as a change of scale; the two marks are told apart.
    EXPECT_FALSE(child.transform().Scaled());
    parent.transform().SetLocalScale(3.0f);
    EXPECT_TRUE(child.transform().Scaled());
}

// World values are kept between reads. Two copies of a holder > cube > label chain get the same
// changes; one is read after every change, so it works from kept values where it can, the
// other is read only at the end. Any value kept too long shows as a difference, down to the bit.
TEST_F(TransformTest, KeptWorldValuesAreThoseWorkedOutAfresh) {
    // Pointers to transforms owned by the scene. The cube starts under holder, the label hangs
    // under the cube, and other is a second parent to move the cube to.
    struct Chain {
        Transform *holder, *other, *cube, *label;
    };
    auto build = [&](const std::string& name) {
        auto make = [&](const std::string& part) {
            return &scene.CreateObject(name + " " + part).transform();
        };
        Chain c{make("holder"), make("other"), make("cube"), make("label")};
        c.holder->SetPosition({1, 2, 3});
        c.holder->SetEulerAngles({10, 20, 30});
        c.other->SetPosition({-4, 0, 1});
        c.cube->SetParent(c.holder);
        // Local values are set after SetParent, which keeps the world pose and so rewrites the
        // local one. In the reverse order these numbers would be lost.
        c.cube->SetLocalPosition({0.3f, 0.98f, 5.5f});
        c.cube->SetLocalScale(1.15f);
        c.label->SetParent(c.cube);
        c.label->SetLocalPosition({0, 0, 0.51f});
        return c;
    };
    // The changes build on each other, so their order matters: other is turned only once the cube
    // hangs under it, and the last move finds the cube without a parent.
    const std::vector<std::function<void(Chain&)>> changes = {
        [](Chain& c) {
            c.holder->SetPosition({1.5f, 2, 3.25f});
        },
        [](Chain& c) {
            c.holder->SetEulerAngles({0, 90, 0});
        },
        [](Chain& c) { c.holder->SetLocalScale(glm::vec3(1, 2, 0.5f)); },
        [](Chain& c) {
            // Sets a world pose under a holder that is turned and unevenly scaled, so the local
            // pose has to be worked out from the parent.
            c.cube->SetWorldPoseFromPhysics({2, 0.98f, 7}, QuatFromEuler({0, 33, 0}));
        },
        [](Chain& c) {
            c.label->SetLocalRotation(QuatFromEuler({0, 180, 0}));
        },
        [](Chain& c) { c.cube->SetParent(c.other); },
        [](Chain& c) {
            c.other->SetEulerAngles({0, 0, 45});
        },
        [](Chain& c) { c.cube->SetParent(nullptr); },
        [](Chain& c) {
            c.cube->SetPosition({0, 1, 9});
        },
    };
    // Gathers world and local values in one tuple, whose == compares each part exactly, with no
    // tolerance.
    auto read = [](const Transform& t) {
        return std::make_tuple(t.Position(), t.Rotation(), t.LossyScale(), t.LocalToWorld(),
                               t.LocalPosition(), t.LocalRotation());
    };

    Chain readOften = build("often"), readOnce = build("once");
    for (size_t i = 0; i < changes.size(); ++i) {
        // Reading all four right before the change fills whatever they keep, so a value that the
        // change fails to drop would still be there for the comparison.
        for (Transform* t : {readOften.holder, readOften.other, readOften.cube, readOften.label})
            read(*t);
        changes[i](readOften);
        changes[i](readOnce);
        // The label is read before the cube, so the lowest object has to notice a change above it
        // without help from an earlier read of its parent.
        EXPECT_TRUE(read(*readOften.label) == read(*readOnce.label)) << "after change " << i;
        EXPECT_TRUE(read(*readOften.cube) == read(*readOnce.cube)) << "after change " << i;
    }
}

TEST_F(TransformTest, ActiveInHierarchyFollowsEveryObjectAbove) {
    GameObject& root = scene.CreateObject("Pooled Objects");
    GameObject& holder = scene.CreateObject("Cubes");
    GameObject& other = scene.CreateObject("Other");
    GameObject& cube = scene.CreateObject("Cube");
    GameObject& label = scene.CreateObject("Label");
    holder.SetParent(&root);
    cube.SetParent(&holder);
    label.SetParent(&cube);
    struct Step {
        const char* what;
        std::function<void()> run;
        bool cubeActive, labelActive;
    };
    // Each step starts from the state the last one left. The holder stays off from the fourth step
    // on, yet the cube is active again once it hangs elsewhere, because only objects currently
    // above it count.
    const std::vector<Step> steps = {
        {"all active", [] {}, true, true},
        {"root off", [&] { root.SetActive(false); }, false, false},
        {"root on", [&] { root.SetActive(true); }, true, true},
        {"holder off", [&] { holder.SetActive(false); }, false, false},
        {"cube under an active parent", [&] { cube.SetParent(&other); }, true, true},
        {"that parent off", [&] { other.SetActive(false); }, false, false},
        {"cube back under the root, the holder still off", [&] { cube.SetParent(&root); }, true,
         true},
        {"label off itself", [&] { label.SetActive(false); }, true, false},
        {"label on", [&] { label.SetActive(true); }, true, true},
        {"cube destroyed", [&] { cube.Destroy(); }, false, false},
    };
    for (const Step& step : steps) {
        step.run();
        EXPECT_EQ(cube.ActiveInHierarchy(), step.cubeActive) << step.what;
        // The label has its own expectation because its own flag can turn it off under an active
        // cube, while whatever turns the cube off also turns the label off.
        EXPECT_EQ(label.ActiveInHierarchy(), step.labelActive) << step.what;
    }
}

/// The game's camera: 12.6 up, 2.2 behind the board, pitched 53 degrees down.
class CameraTest : public SceneTest {
  protected:
    CameraTest() {
        GameObject& o = scene.CreateObject("Main Camera");
        o.transform().SetPosition({0.0f, 12.6f, -2.2f});
        // A positive x angle turns +z towards -y, so the camera looks forward and down.
        o.transform().SetEulerAngles({53.0f, 0.0f, 0.0f});
        camera = &o.AddComponent<Camera>();
        camera->fieldOfView = 60.0f;
    }
    Camera* camera = nullptr;
};

TEST_F(CameraTest, TheFirstCameraBecomesTheMainCamera) {
    EXPECT_EQ(scene.mainCamera, camera);
    // A later camera must not take over the role from the first.
    scene.CreateObject("Second").AddComponent<Camera>();
    EXPECT_EQ(scene.mainCamera, camera);
}

struct ScreenSize {
    int width, height;
};
void PrintTo(const ScreenSize& s, std::ostream* os) {
    *os << s.width << "x" << s.height;
}

class CameraRoundTrip : public CameraTest, public testing::WithParamInterface<ScreenSize> {};

TEST_P(CameraRoundTrip, ScreenToWorldAndBackAtDepth11) {
    scene.screen.width = GetParam().width;
    scene.screen.height = GetParam().height;
    const float w = float(GetParam().width), h = float(GetParam().height);
    // Two opposite corners, the centre and two uneven points, so that a swapped or mirrored axis
    // cannot cancel out.
    for (glm::vec2 s : {glm::vec2(0, 0), glm::vec2(w, h), glm::vec2(w / 2, h / 2),
                        glm::vec2(w * 0.1f, h * 0.9f), glm::vec2(w * 0.77f, h * 0.31f)}) {
        // The third component is the depth from the camera, not a screen coordinate; it has to
        // come back unchanged below.
        const glm::vec3 world = camera->ScreenToWorldPoint({s.x, s.y, 11.0f});
        const glm::vec3 back = camera->WorldToScreenPoint(world);
        EXPECT_NEAR(back.x, s.x, 1e-2f) << w << "x" << h;
        EXPECT_NEAR(back.y, s.y, 1e-2f) << w << "x" << h;
        EXPECT_NEAR(back.z, 11.0f, 1e-4f);
    }
}

TEST_P(CameraRoundTrip, WorldPointAtDepthKeepsXAndYAndLiesAtTheDepth) {
    scene.screen.width = GetParam().width;
    scene.screen.height = GetParam().height;
    for (glm::vec2 xy :
         {glm::vec2(0, 3), glm::vec2(1, 3), glm::vec2(-2, 6), glm::vec2(2.5f, 6.5f)}) {
        const glm::vec3 p = camera->WorldPointAtDepth(xy.x, xy.y, 11.0f);
        // Exact, because x and y are handed through and only z is solved for to reach the depth.
        EXPECT_EQ(p.x, xy.x);
        EXPECT_EQ(p.y, xy.y);
        const glm::vec3 screen = camera->WorldToScreenPoint(p);
        EXPECT_NEAR(screen.z, 11.0f, 1e-4f);
        ExpectNear(camera->ScreenToWorldPoint(screen), p, 1e-4f);
    }
}

TEST_P(CameraRoundTrip, TheScreenOriginIsBottomLeft) {
    scene.screen.width = GetParam().width;
    scene.screen.height = GetParam().height;
    const float w = float(GetParam().width), h = float(GetParam().height);
    const glm::vec3 bottom = camera->ScreenToWorldPoint({w / 2, 0, 11});
    const glm::vec3 middle = camera->ScreenToWorldPoint({w / 2, h / 2, 11});
    const glm::vec3 top = camera->ScreenToWorldPoint({w / 2, h, 11});
    // Pitched 53 degrees down, the camera's up direction still has a positive world y (cos 53 is
    // about 0.6), so moving up the screen raises the point.
    EXPECT_LT(bottom.y, middle.y);
    EXPECT_LT(middle.y, top.y);
    // The camera sits at x = 0 without any turn about y, so the middle column of the screen stays
    // in the plane x = 0.
    EXPECT_NEAR(bottom.x, 0.0f, 1e-5f);
    EXPECT_LT(camera->ScreenToWorldPoint({0, h / 2, 11}).x, 0.0f);  // left is -x
    EXPECT_GT(camera->ScreenToWorldPoint({w, h / 2, 11}).x, 0.0f);
}

// Three portrait sizes and one landscape. The first two share the shape 9:16 but not the pixel
// count, so both the aspect ratio and the scale in pixels are exercised.
INSTANTIATE_TEST_SUITE_P(Screens, CameraRoundTrip,
                         testing::Values(ScreenSize{540, 960}, ScreenSize{1080, 1920},
                                         ScreenSize{1536, 2048}, ScreenSize{1920, 1080}));

}  // namespace
}  // namespace platform
