#include "platform/paths/game_files.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A scratch prefix: <prefix>/bin/cube-toss, and share/cube-toss holding what each case asks for.
class InstalledLayout : public ::testing::Test {
  protected:
    void SetUp() override {
        prefix_ = fs::temp_directory_path() / ("cube-paths-" + std::to_string(::getpid()));
        fs::remove_all(prefix_);
        fs::create_directories(prefix_ / "bin");
    }
    void TearDown() override { fs::remove_all(prefix_); }
    void Make(const char* dir) { fs::create_directories(prefix_ / "share/cube-toss" / dir); }
    fs::path Exe() const { return prefix_ / "bin/cube-toss"; }
    fs::path prefix_;
};

TEST_F(InstalledLayout, FindsShareNextToBin) {
    Make("data");
    Make("assets");
    EXPECT_EQ(platform::InstalledShareDir(Exe()), prefix_ / "share/cube-toss");
}

TEST_F(InstalledLayout, HalfAnInstallIsNoInstall) {
    EXPECT_EQ(platform::InstalledShareDir(Exe()), std::nullopt);
    Make("data");  // assets missing
    EXPECT_EQ(platform::InstalledShareDir(Exe()), std::nullopt);
}

// The test program runs from the build tree, which has no share/ beside it: the source tree's
// folders are used, and they hold the game's files.
TEST(GameFiles, BuildTreeReadsTheSourceTree) {
    EXPECT_EQ(platform::GameDataDir(), CUBE_DATA_DIR);
    EXPECT_EQ(platform::GameAssetsDir(), CUBE_ASSETS_DIR);
    EXPECT_TRUE(fs::exists(fs::path(platform::GameDataDir()) / "start_scenarios.txt"));
}

}  // namespace
