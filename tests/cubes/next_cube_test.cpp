/*
 * Checks the rule that picks the phase of the next cube to throw. NextCubeCandidates turns the
 * highest phase reached into a range of phases, and ChooseNextPhase draws one of them at random,
 * leaving out the phase chosen last. Both are called directly, without a scene.
 */
#include <set>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cubes/gameplay.h"
#include "platform/random/random.h"

namespace {

using testing::ElementsAreArray;

std::vector<int> Range(int from, int to) {
    std::vector<int> r;
    for (int p = from; p <= to; ++p) r.push_back(p);
    return r;
}

struct CandidatesCase {
    int highest;
    std::vector<int> candidates;
};
void PrintTo(const CandidatesCase& c, std::ostream* os) {
    *os << "highest " << c.highest;
}

class NextCubeCandidates : public testing::TestWithParam<CandidatesCase> {};

TEST_P(NextCubeCandidates, FollowTheHighestPhase) {
    EXPECT_THAT(Gameplay::NextCubeCandidates(GetParam().highest),
                ElementsAreArray(GetParam().candidates))
        << "highest phase " << GetParam().highest;
}

// Up to a highest phase of 4 there are two candidates. At 7, 9 and 11 the range runs from 1 to
// three below the highest. From 12 on it is a window of seven that moves along, from ten below to
// four below: 12 gives 2 to 8, and 20 gives 10 to 16.
INSTANTIATE_TEST_SUITE_P(
    Phases, NextCubeCandidates,
    testing::Values(CandidatesCase{1, {1, 2}}, CandidatesCase{3, {1, 2}}, CandidatesCase{4, {1, 2}},
                    CandidatesCase{5, {1, 2, 3}}, CandidatesCase{6, {1, 2, 3}},
                    CandidatesCase{7, {1, 2, 3, 4}}, CandidatesCase{9, Range(1, 6)},
                    CandidatesCase{11, Range(1, 8)}, CandidatesCase{12, Range(2, 8)},
                    CandidatesCase{13, Range(3, 9)}, CandidatesCase{20, Range(10, 16)}));

class NextCubeChoice : public testing::Test {
  protected:
    // The generator is shared, so seeding it before each test keeps the draws the same whichever
    // tests ran earlier.
    void SetUp() override { platform::Random::Seed(7); }

    /// `draws` phases in a row, each chosen after the one before.
    static std::vector<int> Sequence(int highest, int first, int draws) {
        // The starting phase is part of the result, so it holds one entry more than the number of
        // draws.
        std::vector<int> seq{first};
        for (int i = 0; i < draws; ++i)
            seq.push_back(Gameplay::ChooseNextPhase(highest, seq.back()));
        return seq;
    }
};

TEST_F(NextCubeChoice, NeverRepeatsTheLastPhaseAndStaysAmongTheCandidates) {
    for (int highest : {3, 5, 6, 8, 11, 12, 17, 20}) {
        const std::vector<int> allowed = Gameplay::NextCubeCandidates(highest);
        const std::vector<int> seq = Sequence(highest, allowed.front(), 300);
        std::set<int> seen;
        // Starts at 1 because entry 0 was given, not drawn; that phase has to come up again by
        // itself to be counted as seen.
        for (size_t i = 1; i < seq.size(); ++i) {
            ASSERT_NE(seq[i], seq[i - 1]) << "highest " << highest << ", draw " << i;
            ASSERT_THAT(allowed, testing::Contains(seq[i])) << "highest " << highest;
            seen.insert(seq[i]);
        }
        EXPECT_EQ(seen.size(), allowed.size()) << "every candidate comes up, highest " << highest;
    }
}

TEST_F(NextCubeChoice, WithTwoCandidatesThePhasesAlternate) {
    EXPECT_THAT(Sequence(3, 1, 5), ElementsAreArray({1, 2, 1, 2, 1, 2}));
    EXPECT_THAT(Sequence(3, 2, 3), ElementsAreArray({2, 1, 2, 1}));
}

TEST_F(NextCubeChoice, AfterATwoWithHighestFiveComesAOneOrAThree) {
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) seen.insert(Gameplay::ChooseNextPhase(5, 2));
    EXPECT_EQ(seen, (std::set<int>{1, 3}));
}

TEST_F(NextCubeChoice, ALastPhaseOutsideTheCandidatesTakesNothingAway) {
    // The first cube of a game follows no cube (last phase 0).
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) seen.insert(Gameplay::ChooseNextPhase(3, 0));
    EXPECT_EQ(seen, (std::set<int>{1, 2}));
}

}  // namespace
