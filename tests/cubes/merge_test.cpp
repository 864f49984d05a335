/*
 * Checks how two equal cubes become one of the next phase, and what follows from it: score, label,
 * stored phase, the new cube's place, size and tag. Some tests let real contacts cause the merge,
 * by placing cubes side by side or throwing one at another. Others call MergeCubes directly, which
 * gives an exact place and moment to measure from. Delays are measured in game time and allowed to
 * run late by up to one frame.
 */
#include <algorithm>
#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/board_text.h"
#include "core/phase_limits.h"
#include "support/game_scene_fixture.h"

namespace {

using platform::BodyId;
using platform::GameObject;
using testing::Each;
using testing::UnorderedElementsAre;

/// A loaded game with its throwing cube (phase 1 or 2) resting at the throwing spot.
class MergeTest : public GameSceneFixture {
  protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        Seconds(1.0);
        ASSERT_NE(Throwing(), nullptr);
    }

    static BodyId BodyOf(const CubeController& c) {
        return c.gameObject().GetComponent<platform::BoxCollider>()->Body();
    }
    static BodyId BodyOf(const GameObject& o) {
        return o.GetComponent<platform::BoxCollider>()->Body();
    }

    /// True when the last physics step reported the two bodies starting to touch.
    bool TouchStarted(BodyId x, BodyId y) const {
        // The contact may name the two bodies either way round.
        for (const platform::ContactEvent& e : scene->Physics().ContactEnters())
            if ((e.a == x && e.b == y) || (e.a == y && e.b == x)) return true;
        return false;
    }

    /// Runs frames until the two bodies first touch; the game time of that frame.
    std::optional<double> RunUntilTouch(BodyId x, BodyId y, double maxSeconds) {
        if (RunUntil([&] { return TouchStarted(x, y); }, maxSeconds)) return Now();
        return std::nullopt;
    }

    /// Two phase-3 cubes far apart on the board, grown, to hand to MergeCubes.
    std::pair<CubeController*, CubeController*> TwoBoardCubes() {
        // The cubes stand 3 apart across the board and 2 along it, so they do not merge by
        // themselves before the test hands them over. The 0.6 s lets them finish growing.
        CubeController& a = PlaceBoardCube(3, {-1.5f, 0.98f, 10.0f});
        CubeController& b = PlaceBoardCube(3, {1.5f, 0.98f, 12.0f});
        Seconds(0.6);
        return {&a, &b};
    }

    /// Merges two board cubes into a phase-4 cube at `at`; the new cube.
    CubeController& MergeAt(glm::vec3 at) {
        auto [a, b] = TwoBoardCubes();
        // No frame runs after this call, so the caller sees the new cube exactly where it was put,
        // before physics moves it.
        gameplay().MergeCubes(4, a, b, at, false);
        const auto merged = ActiveCubesOfPhase(4);
        EXPECT_EQ(merged.size(), 1u);
        return *merged.front();
    }
};

TEST_F(MergeTest, TwoTouchingPhaseThreeCubesBecomeOnePhaseFourCube) {
    // The centres are 1.1 apart, less than the full scale of 1.15, so the cubes meet without being
    // pushed.
    CubeController& left = PlaceBoardCube(3, {-0.55f, 0.98f, 8.0f});
    CubeController& right = PlaceBoardCube(3, {0.55f, 0.98f, 8.0f});
    // The lower body id hears of the touch first and its position is where the merge happens.
    CubeController& first = BodyOf(left) < BodyOf(right) ? left : right;
    const std::int64_t scoreBefore = controller().PlayerScore;

    float firstX = 0.0f;
    ASSERT_TRUE(RunUntil(
        [&] {
            // The check for the merged cube has to come before the position is read. In the
            // merging frame the old cube is already gone from play, so firstX must keep its value
            // from the frame before; the 0.05 allowed below covers the movement in between.
            if (!ActiveCubesOfPhase(4).empty()) return true;
            firstX = Position(first).x;  // where it stood before the merging frame
            return false;
        },
        2.0));

    const auto merged = ActiveCubesOfPhase(4);
    ASSERT_EQ(merged.size(), 1u) << "the second handler of the touch merges nothing";
    CubeController& cube = *merged[0];
    EXPECT_TRUE(ActiveCubesOfPhase(3).empty());
    EXPECT_THAT(cube.numberTexts, Each(testing::Field(&platform::TextMesh::text, "16")));
    EXPECT_NEAR(Position(cube).x, firstX, 0.05f);
    EXPECT_EQ(controller().PlayerScore, scoreBefore + 4);
    EXPECT_THAT(controller().activeCubesList, UnorderedElementsAre(&cube));
    EXPECT_EQ(gameplay().currentPhase, 4);
    EXPECT_EQ(scene->Prefs().GetInt("CurrentPhase", -1), 4);
}

TEST_F(MergeTest, AMergeShowsTheScoreItAddsOnALabelFromThePool) {
    MergeAt({0.0f, 0.98f, 8.0f});
    const auto labels = ActiveObjectsNamed("ScoreToAdd(Clone)");
    ASSERT_EQ(labels.size(), 1u);
    GameObject& label = *labels[0];
    EXPECT_EQ(label.GetComponent<platform::TextMesh>()->text, "+4");

    // Pool records go by the template's name, without the "(Clone)" that the objects made from it
    // carry.
    const PooledObjectInfo* record = nullptr;
    for (const PooledObjectInfo& p : ObjectPoolManager::Instance->ObjectPools)
        if (p.LookupString == "ScoreToAdd") record = &p;
    ASSERT_NE(record, nullptr) << "the label comes from the pool";

    Seconds(2.1);
    EXPECT_FALSE(label.ActiveSelf()) << "given back after 2 s";
    EXPECT_THAT(record->InactiveObjects, testing::Contains(&label));
}

TEST_F(MergeTest, AThrownCubeMergesWithAnEqualBoardCubeTheMomentItHitsIt) {
    // The game may start with a throwing cube of phase 1 or 2, so it is set to the target's phase
    // here.
    SetThrowingPhase(2);
    CubeController& target = PlaceBoardCube(2, {0.0f, 0.98f, 6.0f});
    Seconds(0.6);
    CubeController& thrown = *Throwing();
    ThrowFrom(0.0f);

    const auto hit = RunUntilTouch(BodyOf(thrown), BodyOf(target), 1.0);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(ActiveCubesOfPhase(3).size(), 1u) << "merged in the frame of the hit";
    EXPECT_TRUE(ActiveCubesOfPhase(2).empty());
}

TEST_F(MergeTest, AThrownCubeThatHitsADifferentCubeCountsAsOnTheBoardThreeTenthsLater) {
    // Phase 5 can never equal the throwing cube's 1 or 2, so the hit cannot turn into a merge.
    CubeController& target = PlaceBoardCube(5, {0.0f, 0.98f, 6.0f});
    Seconds(0.6);
    CubeController& thrown = *Throwing();
    ThrowFrom(0.0f);

    const auto hit = RunUntilTouch(BodyOf(thrown), BodyOf(target), 1.0);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(thrown.gameObject().tag, "Throwing");
    ASSERT_TRUE(RunUntil([&] { return thrown.gameObject().CompareTag("Onboard"); }, 1.0));
    EXPECT_GE(Now() - *hit, 0.3 - 1e-6);
    EXPECT_LT(Now() - *hit, 0.3 + 1.0 / 60.0);
    EXPECT_EQ(ActiveCubesOfPhase(5).size(), 1u) << "nothing merged";
}

TEST_F(MergeTest, AThrownCubeThatHitsAWallCountsAsOnTheBoardAtOnce) {
    GameObject* wall = scene->Find("Right Wall");
    ASSERT_NE(wall, nullptr);
    CubeController& thrown = *Throwing();
    ThrowFrom(0.0f);
    // This replaces the speed the throw gave. With 20 forward for 12 sideways, 2 units across
    // carry the cube about 3.3 along, from z 1.4 to about 4.7.
    thrown.Body().SetVelocity(
        {12.0f, 0.0f, 20.0f});  // veer into the right wall, past the lose line

    ASSERT_TRUE(RunUntilTouch(BodyOf(thrown), BodyOf(*wall), 0.5).has_value());
    EXPECT_EQ(thrown.gameObject().tag, "Onboard");
    EXPECT_FALSE(thrown.Body().FreezeRotation());
    EXPECT_FALSE(thrown.Trail()->emitting);
}

struct CloseCase {
    float z;              // where the merge happens
    float spawnZ;         // where the new cube appears
    double onboardAfter;  // seconds until it counts as on the board
};
void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << "z " << c.z;
}

class MergeNearTheLoseLine : public MergeTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(MergeNearTheLoseLine, TheNewCubeStartsFurtherOnAndCountsLater) {
    const CloseCase& c = GetParam();
    CubeController& cube = MergeAt({0.0f, 0.98f, c.z});
    EXPECT_NEAR(Position(cube).z, c.spawnZ, 1e-5f);
    EXPECT_EQ(cube.gameObject().tag, "Untagged");

    const double merged = Now();
    ASSERT_TRUE(RunUntil([&] { return cube.gameObject().CompareTag("Onboard"); }, 3.0));
    EXPECT_GE(Now() - merged, c.onboardAfter - 1e-6);
    EXPECT_LT(Now() - merged, c.onboardAfter + 1.0 / 60.0);
}

// A merge at 3.8 or nearer the player puts the new cube 0.5 further on and gives it 2 s before it
// counts as on the board. From 3.9 on it stays where the merge happened and counts after 0.2 s.
// The limit therefore lies between 3.8 and 3.9.
INSTANTIATE_TEST_SUITE_P(Distances, MergeNearTheLoseLine,
                         testing::Values(CloseCase{3.5f, 4.0f, 2.0}, CloseCase{3.8f, 4.3f, 2.0},
                                         CloseCase{3.9f, 3.9f, 0.2}, CloseCase{8.0f, 8.0f, 0.2}));

struct SideCase {
    float x, spawnX;
};
void PrintTo(const SideCase& c, std::ostream* os) {
    *os << "x " << c.x;
}

class MergeNearAWall : public MergeTest, public testing::WithParamInterface<SideCase> {};

TEST_P(MergeNearAWall, TheNewCubeStartsClearOfTheWall) {
    CubeController& cube = MergeAt({GetParam().x, 0.98f, 8.0f});
    EXPECT_NEAR(Position(cube).x, GetParam().spawnX, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Sides, MergeNearAWall,
                         testing::Values(SideCase{2.4f, 1.9f}, SideCase{-2.4f, -1.9f},
                                         SideCase{1.9f, 1.9f}, SideCase{1.5f, 1.5f},
                                         SideCase{0.0f, 0.0f}));

TEST_F(MergeTest, TheMergedCubePopsUpToOnePointSixAndBackToFullSize) {
    CubeController& cube = MergeAt({0.0f, 0.98f, 8.0f});
    const double merged = Now();
    float peak = 0.0f;
    double peakAt = -1.0;
    // The size is sampled frame by frame over the three stages: growing to at most 1.15 until 0.3
    // s, up to the peak of 1.6 by 0.45 s, and back to 1.15 by 0.6 s. The peak may be seen one
    // frame late.
    while (Now() - merged < 0.6 - 1e-6) {
        Frames(1);
        const double t = Now() - merged;
        if (t < 0.3 - 1e-6) {
            EXPECT_LE(Scale(cube), 1.15f + 1e-4f) << "at " << t << " s";
        }
        if (Scale(cube) > peak) {
            peak = Scale(cube);
            peakAt = t;
        }
    }
    EXPECT_NEAR(peak, 1.6f, 1e-4f);
    EXPECT_GE(peakAt, 0.3 - 1e-6);
    EXPECT_LE(peakAt, 0.45 + 1.0 / 60.0);
    EXPECT_NEAR(Scale(cube), 1.15f, 1e-4f) << "back to full size by 0.6 s";
}

TEST_F(MergeTest, TheMergedPairIsRememberedForThreeTenthsOfASecond) {
    auto [a, b] = TwoBoardCubes();
    gameplay().MergeCubes(4, a, b, {0.0f, 0.98f, 8.0f}, false);
    EXPECT_THAT(gameplay().alreadyMergedCubes, UnorderedElementsAre(a, b));

    // A second merge naming either cube in the meantime is the same touch heard twice.
    gameplay().MergeCubes(4, b, a, {0.0f, 0.98f, 9.0f}, false);
    EXPECT_EQ(ActiveCubesOfPhase(4).size(), 1u);

    Seconds(0.25);
    EXPECT_FALSE(gameplay().alreadyMergedCubes.empty());
    // Together with the 0.25 s above this makes 0.32 s, just past the 0.3 s for which the pair is
    // remembered.
    Seconds(0.07);
    EXPECT_TRUE(gameplay().alreadyMergedCubes.empty());
}

TEST_F(MergeTest, TheHighestCubesNoLongerMergeSoEveryCubeCanBeSavedAndRestored) {
    CubeController& a = PlaceBoardCube(kHighestPhase, {-0.55f, 0.98f, 8.0f});
    CubeController& b = PlaceBoardCube(kHighestPhase, {0.55f, 0.98f, 8.0f});
    Seconds(1.0);
    EXPECT_TRUE(a.gameObject().ActiveSelf());
    EXPECT_TRUE(b.gameObject().ActiveSelf());
    EXPECT_TRUE(ActiveCubesOfPhase(kHighestPhase + 1).empty());

    // The highest phase can still be reached, only not passed: this pair merges into a third cube
    // of the highest phase. It stands 3 further along the board, clear of the first two. All three
    // must then survive being written to the store and read back.
    PlaceBoardCube(kHighestPhase - 1, {-0.55f, 0.98f, 11.0f});
    PlaceBoardCube(kHighestPhase - 1, {0.55f, 0.98f, 11.0f});
    ASSERT_TRUE(RunUntil([&] { return ActiveCubesOfPhase(kHighestPhase).size() == 3; }, 2.0));
    controller().SaveTheGame();
    const auto stored = ReadBoardText(scene->Prefs().GetString("ActiveCubesList", ""));
    EXPECT_EQ(stored.size(), controller().activeCubesList.size()) << "loading keeps every cube";
}

TEST_F(MergeTest, OnlyAHigherPhaseRaisesAndStoresTheCurrentPhase) {
    MergeAt({0.0f, 0.98f, 8.0f});
    EXPECT_EQ(gameplay().currentPhase, 4);
    EXPECT_EQ(scene->Prefs().GetInt("CurrentPhase", -1), 4);

    // Longer than the 0.3 s for which the first pair is remembered. Otherwise the second merge
    // could be dropped as a repeat of the first, should the pool hand out the same cubes again.
    Seconds(0.5);
    CubeController& a = PlaceBoardCube(2, {-1.5f, 0.98f, 11.0f});
    CubeController& b = PlaceBoardCube(2, {1.5f, 0.98f, 13.0f});
    gameplay().MergeCubes(3, &a, &b, {0.0f, 0.98f, 11.0f}, false);
    EXPECT_EQ(gameplay().currentPhase, 4);
    EXPECT_EQ(scene->Prefs().GetInt("CurrentPhase", -1), 4);
}

}  // namespace
