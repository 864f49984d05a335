/*
 * Checks the texts put before the best and the target score for each listed language, with the
 * best score prefix asked for both at the start and during play.
 */
#include <gtest/gtest.h>

#include "core/score_prefixes.h"

namespace {

struct Prefixes {
    const char* language;
    const char* atStart;
    const char* duringPlay;
    const char* target;
};

class ScorePrefixes : public testing::TestWithParam<Prefixes> {};

TEST_P(ScorePrefixes, FollowTheLanguage) {
    const Prefixes& p = GetParam();
    EXPECT_EQ(BestScorePrefixFor(p.language, true), p.atStart);
    EXPECT_EQ(BestScorePrefixFor(p.language, false), p.duringPlay);
    EXPECT_EQ(TargetScorePrefixFor(p.language), p.target);
}

// Spanish and Portuguese have a space before the colon during play, but not at the start. Klingon
// stands for an unknown language and gets the English texts. The language also names the test.
INSTANTIATE_TEST_SUITE_P(
    Languages, ScorePrefixes,
    testing::Values(Prefixes{"English", "Best: ", "Best: ", "Target: "},
                    Prefixes{"Turkish", "Rekor: ", "Rekor: ", "Hedef: "},
                    Prefixes{"Spanish", "Mejor: ", "Mejor : ", "Objetivo: "},
                    Prefixes{"Portuguese", "Melhor: ", "Melhor : ", "Objetivo: "},
                    Prefixes{"Korean", "최고 점수: ", "최고 점수: ", "대상: "},
                    Prefixes{"Japanese", "ベストスコア: ", "ベストスコア: ", "ターゲット: "},
                    Prefixes{"Klingon", "Best: ", "Best: ", "Target: "}),
    [](const testing::TestParamInfo<Prefixes>& info) { return std::string(info.param.language); });

}  // namespace
