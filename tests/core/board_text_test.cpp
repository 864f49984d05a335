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
    EXPECT_EQ(VectorToString({359.994f, 12345.5f, 0.006f}), "(359.99, 12345.50, 0.01)");
}

TEST_F(BoardTextTest, VectorsParseFromTheirText) {
    EXPECT_EQ(StringToVector("(1.5, -2, 3e1)"), glm::vec3(1.5f, -2.0f, 30.0f));
    EXPECT_EQ(StringToVector("(0.52,0.98,9.41)"), glm::vec3(0.52f, 0.98f, 9.41f));
    EXPECT_EQ(StringToVector("[ +1 , 2 , 3 ]"), glm::vec3(1, 2, 3)) << "only the ends are dropped";
    const glm::vec3 v{-1.234f, 0.98f, 9.37f};
    EXPECT_EQ(StringToVector(VectorToString(v)), glm::vec3(-1.23f, 0.98f, 9.37f));
}

class BadVectorText : public BoardTextTest, public testing::WithParamInterface<std::string> {};

TEST_P(BadVectorText, IsRefused) {
    EXPECT_THROW(StringToVector(GetParam()), std::invalid_argument) << GetParam();
}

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

TEST_F(BoardTextTest, EmptyAndSingleBoards) {
    EXPECT_EQ(WriteBoardText({}), "");
    const std::string one = WriteBoardText({{12, {1, 2, 3}, {0, 0, 0}}});
    EXPECT_EQ(one, "12?(1.00, 2.00, 3.00)?(0.00, 0.00, 0.00)");
    ASSERT_THAT(ReadBoardText(one), SizeIs(1));
    EXPECT_EQ(ReadBoardText(one)[0].phase, 12);
}

class DamagedEntry : public BoardTextTest, public testing::WithParamInterface<std::string> {};

TEST_P(DamagedEntry, IsSkippedWithALogLineAndTheOthersRestored) {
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

INSTANTIATE_TEST_SUITE_P(Entries, DamagedEntry,
                         testing::Values("", "garbage", "4?(1.00, 2.00)?(0.00, 0.00, 0.00)",
                                         "4?(1.00, 2.00, 3.00)", "0?(1, 2, 3)?(0, 0, 0)",
                                         "-2?(1, 2, 3)?(0, 0, 0)", "x?(1, 2, 3)?(0, 0, 0)",
                                         "4?(1, 2, 3)?(0, 0, 0)?(0, 0, 0)",
                                         "99999999999999999999?(1, 2, 3)?(0, 0, 0)"));

}  // namespace
