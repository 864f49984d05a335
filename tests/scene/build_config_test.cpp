// The build configuration: the game's own values, a player's override file, and values of
// the wrong kind, which are logged and leave the value before them.

#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "scene/scene_data.h"
#include "support/temp_dir.h"

namespace {

// The player's file is laid over the game's, key by key: a good value replaces, a bad one is
// logged and the game's stays.
TEST(BuildConfig, TheGamesValuesWithAPlayersOverrideAndBadValuesLogged) {
    platform::Log::SetEcho(false);
    TempDir game, player;
    ASSERT_TRUE(game.Made() && player.Made());
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before it is loaded.
    std::ofstream(game.File("build.json")) << R"({
        "bundleVersionCode": 12,
        "storeDetailsLink": "https://store.example/details",
        "packageId": "com.example.cubes",
        "otherGamesLinks": ["a", "b", "c", "d", "e"]
    })";
    // One key of the wrong type, one list with a single bad element, and one good key that the
    // game's file lacks.
    std::ofstream(player.File("build.json")) << R"({
        "packageId": 7,
        "otherGamesLinks": ["x", 2],
        "storeLink": "https://store.example/update"
    })";
    platform::Log::TakeRecent();
    const BuildConfig b = LoadBuildConfig(game.Path().string(), player.Path().string());
    EXPECT_EQ(b.bundleVersionCode, 12);
    EXPECT_EQ(b.storeDetailsLink, "https://store.example/details");
    EXPECT_EQ(b.packageId, "com.example.cubes") << "a number is no package id";
    // One bad element rejects the whole list; the result is not cut down to "x".
    EXPECT_EQ(b.otherGamesLinks, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(b.storeLink, "https://store.example/update");
    const std::vector<std::string> log = platform::Log::TakeRecent();
    EXPECT_THAT(log, testing::Contains(testing::HasSubstr("packageId is not a text")));
    EXPECT_THAT(log, testing::Contains(testing::HasSubstr("otherGamesLinks is not a list")));
}

TEST(BuildConfig, TheShippedFileHasTheRateLinkAndFiveOtherGames) {
    const BuildConfig b = LoadBuildConfig(CUBE_DATA_DIR, "");
    // The update link must be the details link with the package id appended, so changing one in
    // the file means changing the other.
    EXPECT_EQ(b.storeDetailsLink + "?id=" + b.packageId, b.storeLink);
    ASSERT_EQ(b.otherGamesLinks.size(), 5u);
    for (const std::string& link : b.otherGamesLinks)
        EXPECT_THAT(link, testing::StartsWith("https://"));
}

}  // namespace
