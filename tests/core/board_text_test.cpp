/*
 * Checks the text form of a board in both directions. Entries are joined by "!", and each holds a
 * phase, a position and a rotation separated by "?". The tests write and read vectors first, then
 * whole boards, then texts with damaged, misplaced or surplus cubes. Reading never fails as a
 * whole here: unusable entries are left out, the rest keep their order, and one read reports all
 * its losses in a single log line. The log is shared state, so the fixture empties it before each
 * test and the line counts belong to that test alone.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/board_text.h"
#include "platform/log/log.h"

namespace {

using testing::HasSubstr;
using testing::SizeIs;

// Already in the writer's exact form, with two decimals and ", " between numbers, so the round
// trip can compare it character for character.
const std::string kExample =
    "3?(0.52, 0.98, 9.41)?(0.00, 90.00, 0.00)!5?(-1.20, 0.98, 11.00)?(359.99, 0.00, 0.00)";

class BoardTextTest : public testing::Test {
  protected:
    void SetUp() override {
        platform::Log::SetEcho(false);
        platform::Log::TakeRecent();
    }
};

TEST_F(BoardTextTest, VectorsPrintWithTwoDecimals) {
    EXPECT_EQ(VectorToString({1.234f, 0.98f, 9.37f}), "(1.23, 0.98, 9.37)");
    EXPECT_EQ(VectorToString({-1.2f, 0.0f, -9.376f}), "(-1.20, 0.00, -9.38)");
    // Rounds to the nearest hundredth: 359.994 goes down to 359.99, while 0.006 goes up to 0.01.
    EXPECT_EQ(VectorToString({359.994f, 12345.5f, 0.006f}), "(359.99, 12345.50, 0.01)");
}

TEST_F(BoardTextTest, VectorsParseFromTheirText) {
    EXPECT_EQ(StringToVector("(1.5, -2, 3e1)"), glm::vec3(1.5f, -2.0f, 30.0f));
    EXPECT_EQ(StringToVector("(0.52,0.98,9.41)"), glm::vec3(0.52f, 0.98f, 9.41f));
    // The first and last characters are dropped whatever they are, so square brackets pass too.
    // Blanks around a number and a leading plus are accepted.
    EXPECT_EQ(StringToVector("[ +1 , 2 , 3 ]"), glm::vec3(1, 2, 3)) << "only the ends are dropped";
    const glm::vec3 v{-1.234f, 0.98f, 9.37f};
    // A round trip keeps two decimals only: -1.234 is written as -1.23 and comes back as that.
    EXPECT_EQ(StringToVector(VectorToString(v)), glm::vec3(-1.23f, 0.98f, 9.37f));
}

class BadVectorText : public BoardTextTest, public testing::WithParamInterface<std::string> {};

TEST_P(BadVectorText, IsRefused) {
    EXPECT_THROW(StringToVector(GetParam()), std::invalid_argument) << GetParam();
}

// The decimal comma in "(1,5, 2, 3)" makes four parts, not three. "" and "(" are too short to lose
// both ends. "nan" and "inf" are refused although they can be read as floats, and 1e99 is beyond
// the float range.
INSTANTIATE_TEST_SUITE_P(Texts, BadVectorText,
                         testing::Values("(1.5, -2)", "(1,5, 2, 3)", "", "(", "()", "(,,)",
                                         "(a, b, c)", "(1, 2, 3x)", "(1, 2, nan)", "(1, 2, inf)",
                                         "(1e99, 0, 0)", "(1, 2, 3, 4)"));

TEST_F(BoardTextTest, TheExampleBoardRoundTrips) {
    const std::vector<BoardEntry> entries = ReadBoardText(kExample);
    ASSERT_THAT(entries, SizeIs(2));
    EXPECT_EQ(entries[0].phase, 3);
    EXPECT_EQ(entries[0].position, glm::vec3(0.52f, 0.98f, 9.41f));
    EXPECT_EQ(entries[0].rotation, glm::vec3(0.0f, 90.0f, 0.0f));
    EXPECT_EQ(entries[1].phase, 5);
    EXPECT_EQ(entries[1].position, glm::vec3(-1.2f, 0.98f, 11.0f));
    EXPECT_EQ(entries[1].rotation, glm::vec3(359.99f, 0.0f, 0.0f));
    EXPECT_EQ(WriteBoardText(entries), kExample);
    EXPECT_TRUE(platform::Log::TakeRecent().empty());
}

// Rounded plainly, 359.996 and 359.9999 would both print as 360.00, so they are written as 0.00,
// while 359.99 stays as it is.
TEST_F(BoardTextTest, AnAngleAHairBelowAFullTurnIsStoredAsNoTurn) {
    // the engine reports angles in [0, 360); two decimals must not round one up to 360.00
    EXPECT_EQ(WriteBoardText({{1, {0, 0.98f, 5}, {359.996f, 359.99f, 359.9999f}}}),
              "1?(0.00, 0.98, 5.00)?(0.00, 359.99, 0.00)");
}

TEST_F(BoardTextTest, EmptyAndSingleBoards) {
    EXPECT_EQ(WriteBoardText({}), "");
    // An empty text means a board without cubes. An empty entry between two "!" is different: it
    // counts as damaged, as the first value of DamagedEntry shows.
    EXPECT_THAT(ReadBoardText(""), testing::IsEmpty());
    EXPECT_THAT(platform::Log::TakeRecent(), testing::IsEmpty()) << "an empty board is no damage";
    const std::string one = WriteBoardText({{12, {1, 2, 3}, {0, 0, 0}}});
    EXPECT_EQ(one, "12?(1.00, 2.00, 3.00)?(0.00, 0.00, 0.00)");
    ASSERT_THAT(ReadBoardText(one), SizeIs(1));
    EXPECT_EQ(ReadBoardText(one)[0].phase, 12);
}

class DamagedEntry : public BoardTextTest, public testing::WithParamInterface<std::string> {};

TEST_P(DamagedEntry, IsSkippedWithALogLineAndTheOthersRestored) {
    // The damaged entry stands between two good ones, which shows that the reader picks up again
    // at the next "!".
    const std::string text = "3?(0.52, 0.98, 9.41)?(0.00, 90.00, 0.00)!" + GetParam() +
                             "!5?(-1.20, 0.98, 11.00)?(359.99, 0.00, 0.00)";
    const std::vector<BoardEntry> entries = ReadBoardText(text);
    ASSERT_THAT(entries, SizeIs(2));
    EXPECT_EQ(entries[0].phase, 3);
    EXPECT_EQ(entries[1].phase, 5);
    EXPECT_EQ(entries[1].position, glm::vec3(-1.2f, 0.98f, 11.0f));
    const std::vector<std::string> lines = platform::Log::TakeRecent();
    ASSERT_THAT(lines, SizeIs(1));
    EXPECT_THAT(lines[0], HasSubstr("Skipping damaged board entry"));
}

// Covers a vector with two numbers, a field too few and one too many, phases of 0 or below, and a
// phase too large for an int. The lowest phase accepted is therefore at least 1.
INSTANTIATE_TEST_SUITE_P(Entries, DamagedEntry,
                         testing::Values("", "garbage", "4?(1.00, 2.00)?(0.00, 0.00, 0.00)",
                                         "4?(1.00, 2.00, 3.00)", "0?(1, 2, 3)?(0, 0, 0)",
                                         "-2?(1, 2, 3)?(0, 0, 0)", "x?(1, 2, 3)?(0, 0, 0)",
                                         "4?(1, 2, 3)?(0, 0, 0)?(0, 0, 0)",
                                         "99999999999999999999?(1, 2, 3)?(0, 0, 0)"));

std::string Entry(int phase, glm::vec3 at) {
    return std::to_string(phase) + "?" + VectorToString(at) + "?(0.00, 0.00, 0.00)";
}

// A board of `count` cubes laid out on the board, four abreast, rows after rows, layer on
// layer.
std::string BoardOf(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        // Column, row and layer come from the index. Cube 57 has column 57 % 4 = 1 (x -0.62), row
        // 14 % 13 = 1 (z 3.00) and layer 57 / 52 = 1 (y 2.14).
        const glm::vec3 at{-1.85f + 1.23f * float(i % 4), 0.98f + 1.16f * float(i / 52),
                           2.0f + 1.0f * float(i / 4 % 13)};
        text += (i ? "!" : "") + Entry(3 + i % 7, at);
    }
    return text;
}

TEST_F(BoardTextTest, ABoardBeyondWhatABoardHoldsIsCutWithOneLogLine) {
    // The first count fills the board exactly and must pass silently; the second exceeds it by
    // 5000 - 80 = 4920. Cubes from layer 21 up also lie above the height limit, yet they are
    // counted as surplus.
    for (int count : {int(kMaxBoardCubes), 5000}) {
        const std::vector<BoardEntry> entries = ReadBoardText(BoardOf(count));
        ASSERT_THAT(entries, SizeIs(kMaxBoardCubes));
        EXPECT_EQ(WriteBoardText(entries), BoardOf(int(kMaxBoardCubes)))
            << "the first ones, in order";
        const std::vector<std::string> lines = platform::Log::TakeRecent();
        if (count == int(kMaxBoardCubes)) {
            EXPECT_THAT(lines, testing::IsEmpty());
        } else {
            ASSERT_THAT(lines, SizeIs(1));
            EXPECT_THAT(lines[0], HasSubstr("dropping 4920 cubes beyond the 80 a board holds"));
        }
    }
}

struct Spot {
    const char* name;
    glm::vec3 at;
    bool onTheBoard;
};

class CubeAt : public BoardTextTest, public testing::WithParamInterface<Spot> {};

TEST_P(CubeAt, IsRestoredOnlyOnTheBoard) {
    // The first cube is well inside the board, so a refused second one must leave it untouched.
    const std::string text = Entry(3, {0.0f, 0.98f, 9.0f}) + "!" + Entry(4, GetParam().at);
    const std::vector<BoardEntry> entries = ReadBoardText(text);
    const std::vector<std::string> lines = platform::Log::TakeRecent();
    if (GetParam().onTheBoard) {
        EXPECT_THAT(entries, SizeIs(2));
        EXPECT_THAT(lines, testing::IsEmpty());
    } else {
        ASSERT_THAT(entries, SizeIs(1));
        EXPECT_EQ(entries[0].phase, 3);
        ASSERT_THAT(lines, SizeIs(1));
        EXPECT_THAT(lines[0], HasSubstr("1 cube outside the board"));
    }
}

// The pairs pin the limits: x 2.69 is in and 2.7 out, z runs from -0.3 to 15.0 with both ends
// included, and y must lie above 0.39 and below 25.1. The last spot is finite and readable, so it
// is reported as outside, not as damaged.
INSTANTIATE_TEST_SUITE_P(
    Spots, CubeAt,
    testing::Values(Spot{"NearTheLeftWall", {-2.69f, 0.98f, 9.0f}, true},
                    Spot{"InTheRightWall", {2.7f, 0.98f, 9.0f}, false},
                    Spot{"AtTheLoseLineSide", {0.0f, 0.98f, -0.3f}, true},
                    Spot{"BehindIt", {0.0f, 0.98f, -0.31f}, false},
                    Spot{"AtTheFarEnd", {0.0f, 0.98f, 15.0f}, true},
                    Spot{"PastIt", {0.0f, 0.98f, 15.01f}, false},
                    Spot{"InTheBoard", {0.0f, 0.39f, 9.0f}, false},
                    Spot{"HighInTheAir", {0.0f, 24.9f, 9.0f}, true},
                    Spot{"OutOfSight", {0.0f, 25.1f, 9.0f}, false},
                    Spot{"AtTheEdgeOfTheFloats", {3e38f, -3e38f, 3e38f}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardTextTest, EverySkippedCubeOfATextIsToldInOneLine) {
    std::string text = BoardOf(int(kMaxBoardCubes) - 1);
    // With 79 good cubes read, three damaged and three outside entries follow. They use up no
    // places, so the phase 6 cube still becomes the 80th and only the phase 7 cube is surplus.
    for (int i = 0; i < 3; ++i) text += "!garbage!" + Entry(5, {9.0f, 0.98f, 9.0f});
    text += "!" + Entry(6, {0.0f, 0.98f, 9.0f}) + "!" + Entry(7, {0.0f, 0.98f, 9.0f});
    EXPECT_THAT(ReadBoardText(text), SizeIs(kMaxBoardCubes));
    const std::vector<std::string> lines = platform::Log::TakeRecent();
    ASSERT_THAT(lines, SizeIs(1));
    EXPECT_THAT(lines[0], HasSubstr("Skipping damaged board entry \"garbage\""));
    EXPECT_THAT(lines[0], HasSubstr("and 2 more"));
    EXPECT_THAT(lines[0], HasSubstr("3 cubes outside the board (the first at (9.00, 0.98, 9.00))"));
    EXPECT_THAT(lines[0], HasSubstr("dropping 1 cube beyond"));
}

TEST_F(BoardTextTest, ALongDamagedEntryIsQuotedOnlyInPart) {
    // The 100000 digits make a number no float can hold, so the entry is damaged. Quoting it whole
    // would put all of them into the log.
    const std::string text = "4?(" + std::string(100000, '7') + ", 1, 1)?(0, 0, 0)";
    EXPECT_THAT(ReadBoardText(text), testing::IsEmpty());
    const std::vector<std::string> lines = platform::Log::TakeRecent();
    ASSERT_THAT(lines, SizeIs(1));
    EXPECT_LT(lines[0].size(), 300u);
}

}  // namespace
