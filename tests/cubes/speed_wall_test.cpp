// The speed wall across the board: slow settled cubes crossing it get one push on.

#include <gtest/gtest.h>

#include "support/game_scene_fixture.h"

namespace {

struct WallCase {
    float startZ, speedZ;
    bool pushed;
};
void PrintTo(const WallCase& c, std::ostream* os) {
    *os << "from z " << c.startZ << " at " << c.speedZ << " m/s";
}

class SpeedWallTest : public GameSceneFixture, public testing::WithParamInterface<WallCase> {
  protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        Seconds(1.0);
    }
};

TEST_P(SpeedWallTest, PushesOnlySlowSettledCubesOnTowardsTheFarEnd) {
    const WallCase& c = GetParam();
    // a phase no other cube has; x clear of the throwing cube
    CubeController& cube = PlaceBoardCube(9, {-1.5f, 0.98f, c.startZ});
    Frames(1);
    // a finger held below the throwing area keeps the lose band's own push off
    Press(0.0f, 0.5f);
    cube.Body().SetVelocity({0.0f, 0.0f, c.speedZ});
    float fastest = c.speedZ;
    for (int i = 0; i < platform::FramesIn(0.6); ++i) {
        Frames(1);
        fastest = std::max(fastest, cube.Body().Velocity().z);
    }
    if (c.pushed)
        EXPECT_GT(fastest, c.speedZ + 0.5f) << "friction only slows it: faster means pushed";
    else
        EXPECT_LE(fastest, c.speedZ + 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Crossings, SpeedWallTest,
                         testing::Values(WallCase{3.95f, 1.0f, true},     // too slow
                                         WallCase{3.95f, 4.0f, false},    // fast enough
                                         WallCase{5.55f, -2.0f, true}));  // rolling back

TEST_F(SpeedWallTest, ACubeNotYetOnTheBoardIsLeftAlone) {
    CubeController& cube = PlaceBoardCube(9, {-1.5f, 0.98f, 3.95f});
    cube.gameObject().tag = "Untagged";
    Frames(1);
    Press(0.0f, 0.5f);
    cube.Body().SetVelocity({0.0f, 0.0f, 1.0f});
    Seconds(0.6);
    EXPECT_LE(cube.Body().Velocity().z, 1.05f);
}

}  // namespace
