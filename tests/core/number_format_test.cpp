/*
 * Checks three text helpers against fixed outputs: the grouping of a score into thousands, the
 * short label of a phase and the reversal of a string. The first two are parameterized over case
 * tables, so each row runs and fails as its own test. The reversal is checked in plain tests, for
 * well-formed and for broken UTF-8.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "core/number_format.h"

namespace {

struct ScoreCase {
    std::int64_t score;
    std::string text;
};
// GoogleTest finds this overload by argument-dependent lookup and names a failing case by its
// score.
void PrintTo(const ScoreCase& c, std::ostream* os) {
    *os << c.score;
}

class ScoreText : public testing::TestWithParam<ScoreCase> {};

TEST_P(ScoreText, GroupsThreeDigitsWithDots) {
    EXPECT_EQ(ConvertScoresToSplitted(GetParam().score), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Scores, ScoreText,
    testing::Values(ScoreCase{0, "0"}, ScoreCase{7, "7"}, ScoreCase{999, "999"},
                    ScoreCase{1000, "1.000"}, ScoreCase{12345, "12.345"},
                    ScoreCase{100000, "100.000"}, ScoreCase{123456, "123.456"},
                    ScoreCase{1000000, "1.000.000"}, ScoreCase{1234567, "1.234.567"},
                    ScoreCase{9223372036854775807, "9.223.372.036.854.775.807"}));

struct LabelCase {
    int phase;
    std::string label;
};
void PrintTo(const LabelCase& c, std::ostream* os) {
    *os << "phase " << c.phase;
}

class CubeLabel : public testing::TestWithParam<LabelCase> {};

TEST_P(CubeLabel, ShowsThePowerOfTwoWithASuffixPastEightThousand) {
    EXPECT_EQ(GiveEditedNumberText(GetParam().phase), GetParam().label)
        << "phase " << GetParam().phase;
}

// A phase n stands for 2 to the power n. Phase 13 is still written out as 8192, while phase 14 is
// 16384 and becomes 16K, counted in units of 1024. Phase 19 gives 512K and phase 20 moves on to
// 1M.
INSTANTIATE_TEST_SUITE_P(
    Phases, CubeLabel,
    testing::Values(LabelCase{1, "2"}, LabelCase{2, "4"}, LabelCase{4, "16"}, LabelCase{10, "1024"},
                    LabelCase{13, "8192"}, LabelCase{14, "16K"}, LabelCase{19, "512K"},
                    LabelCase{20, "1M"}, LabelCase{29, "512M"}, LabelCase{30, "1B"},
                    LabelCase{35, "32B"}, LabelCase{40, "1T"}, LabelCase{50, "1Qd"},
                    LabelCase{60, "1Qn"}, LabelCase{69, "512Qn"}, LabelCase{70, "1000S"}));

TEST(ReverseSpan, ReversesTheCharacters) {
    EXPECT_EQ(ReverseSpan("123.4"), "4.321");
    EXPECT_EQ(ReverseSpan(""), "");
}

// The hex escape is split from the b that follows because b is a hex digit too and would be read
// as part of the escape.
TEST(ReverseSpan, KeepsEachUtf8CharacterWhole) {
    EXPECT_EQ(ReverseSpan("h\u00e9llo"), "oll\u00e9h");
    EXPECT_EQ(ReverseSpan("\ucd5c\uace0 1"), "1 \uace0\ucd5c");
    EXPECT_EQ(ReverseSpan("\U0001F3B2x"), "x\U0001F3B2");
    // broken sequences come out byte by byte, nothing lost
    EXPECT_EQ(ReverseSpan("a\x80"
                          "b"),
              "b\x80"
              "a");
    EXPECT_EQ(ReverseSpan("x\xc3"), "\xc3x");
    // The first byte announces three bytes, but y comes after two, so the sequence is incomplete
    // and its bytes are reversed one at a time.
    EXPECT_EQ(ReverseSpan("\xe2\x82y"), "y\x82\xe2");
}

}  // namespace
