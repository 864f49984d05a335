// The demo bot plays whole games: they end, the next starts on a new board, and no cube is
// ever left lying off the board.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

TEST(Autoplay, ALongGameEndsGamesUsesBuffsAndKeepsEveryCubeOnTheBoard) {
    TempDir dir;
    ASSERT_TRUE(dir.Made());
    const std::filesystem::path binary = GameBinary();
    ASSERT_TRUE(std::filesystem::exists(binary)) << binary;
    const ChildResult r = RunChild(
        binary.string(), {"--autoplay", "300", "--seed", "3", "--data-dir", dir.File("data")},
        "/dev/null", dir.Path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json summary = nlohmann::json::parse(r.out);
    EXPECT_EQ(summary["throws"], 300);
    EXPECT_GE(summary["gameOvers"].get<int>(), 1) << summary.dump();
    EXPECT_EQ(summary["mostCubesOffTheBoard"], 0) << summary.dump();
    EXPECT_GE(summary["bombsThrown"].get<int>() + summary["colorCubesThrown"].get<int>(), 1);
    EXPECT_NE(r.err.find("Game over"), std::string::npos);
}

TEST(Autoplay, ACubeLaunchedOverTheFarWallLeavesTheBoardList) {
    // With this seed a merged 32 flies over the far wall within the first ten throws.
    TempDir dir;
    ASSERT_TRUE(dir.Made());
    const ChildResult r = RunChild(
        GameBinary().string(), {"--autoplay", "10", "--seed", "42", "--data-dir", dir.File("data")},
        "/dev/null", dir.Path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_NE(r.err.find("cube left the board at"), std::string::npos) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["mostCubesOffTheBoard"], 0) << r.out;
}

}  // namespace
