#include <cmath>

#include <gtest/gtest.h>

#include "support/game_scene_fixture.h"

namespace {

/// Cubes resting just in front of the lose line get nudged forward. The throwing cube sits
/// at x 0; board cubes go to x -1.5, out of its way.
class LoseBandTest : public GameSceneFixture {
  protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        Seconds(1.0);
        // the speed wall pushes slow cubes too; these tests watch the lose band alone
        for (platform::GameObject* wall : ActiveObjectsNamed("Speed Wall")) wall->SetActive(false);
    }
    // Phase 9 never matches the throwing cube, so nothing merges.
    CubeController& PlaceAt(float z) { return PlaceBoardCube(9, {-1.5f, 0.98f, z}); }
};

struct BandCase {
    float z;
    bool pushed;
};
void PrintTo(const BandCase& c, std::ostream* os) {
    *os << "z " << c.z;
}

class LoseBandPlacement : public LoseBandTest, public testing::WithParamInterface<BandCase> {};

TEST_P(LoseBandPlacement, OnlyACubeInTheBandIsPushed) {
    CubeController& cube = PlaceAt(GetParam().z);
    Seconds(1.0);
    EXPECT_EQ(cube.ForceAppliedRecently(), GetParam().pushed) << "z " << GetParam().z;
    // The push lifts the cube's back as well, so it may tumble either way; it must move.
    const float moved = std::abs(Position(cube).z - GetParam().z);
    if (GetParam().pushed) {
        EXPECT_GT(moved, 0.05f);
    } else {
        EXPECT_LT(moved, 0.01f);
    }
}

INSTANTIATE_TEST_SUITE_P(Distances, LoseBandPlacement,
                         testing::Values(BandCase{2.9f, false}, BandCase{3.0f, false},
                                         BandCase{3.2f, true}, BandCase{3.6f, true},
                                         BandCase{4.05f, true}, BandCase{4.3f, false},
                                         BandCase{6.0f, false}));

TEST_F(LoseBandTest, ACubeStuckInTheBandIsPushedAtMostOnceEveryThreeSeconds) {
    CubeController& cube = PlaceAt(3.6f);
    cube.Body().SetKinematic(true);  // pushes cannot move it out of the band
    std::vector<double> pushes;
    bool before = false;
    for (int i = 0; i < platform::FramesIn(7.5); ++i) {
        Frames(1);
        if (cube.ForceAppliedRecently() && !before) pushes.push_back(Now());
        before = cube.ForceAppliedRecently();
    }
    ASSERT_EQ(pushes.size(), 3u);
    for (size_t i = 1; i < pushes.size(); ++i) {
        EXPECT_GE(pushes[i] - pushes[i - 1], 3.0 - 1e-6);
        EXPECT_LT(pushes[i] - pushes[i - 1], 3.0 + 2.0 / 60.0) << "pushed again once it may";
    }
}

TEST_F(LoseBandTest, NoPushWhileThePointerIsHeld) {
    Press(0.0f, 0.5f);  // held, below the throwing area: nothing is picked up
    ASSERT_TRUE(scene->input.GetPointer());
    CubeController& cube = PlaceAt(3.6f);
    Seconds(1.0);
    EXPECT_FALSE(cube.ForceAppliedRecently());
    EXPECT_NEAR(Position(cube).z, 3.6f, 1e-2f);

    Release(0.0f, 0.5f);
    Seconds(0.1);
    EXPECT_TRUE(cube.ForceAppliedRecently()) << "pushed once the pointer is up";
}

TEST_F(LoseBandTest, TheThrowingCubeIsNeverPushed) {
    // The throwing spot is in front of the band; dragged into it, the cube must not move.
    CubeController& throwing = *Throwing();
    throwing.gameObject().transform().SetPosition({0.0f, 0.98f, 3.6f});
    Seconds(1.0);
    EXPECT_FALSE(throwing.ForceAppliedRecently());
}

}  // namespace
