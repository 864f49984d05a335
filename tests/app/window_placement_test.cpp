// The window's place and size between runs: what was stored comes back, and a file the game
// cannot use opens the window at its default size with one log line.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "app/window_placement.h"
#include "platform/log/log.h"
#include "support/temp_dir.h"

namespace {

using platform::WindowPlacement;
using testing::Contains;
using testing::HasSubstr;

// Stores and loads window placements in a temporary directory and compares the result with this
// default. The default differs from each placement the tests save, so falling back to it cannot
// pass for a successful load. The tests that look at the log empty it just before loading, so the
// lines found afterwards belong to that load.
const WindowPlacement kDefault{0, 0, 540, 960, false};

bool Same(const WindowPlacement& a, const WindowPlacement& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height &&
           a.fullscreen == b.fullscreen;
}

TEST(WindowPlacement, TheStoredPlacementComesBackAndNoFileIsTheDefaultSilently) {
    TempDir dir;
    ASSERT_TRUE(dir.Made());
    platform::Log::TakeRecent();
    EXPECT_TRUE(Same(LoadWindowPlacement(dir.Path().string(), kDefault), kDefault));
    // A missing file is the normal first start, so unlike a damaged one it must not be logged.
    EXPECT_TRUE(platform::Log::TakeRecent().empty());

    const WindowPlacement moved{-1200, 40, 720, 1280, true};  // a screen left of the main one
    SaveWindowPlacement(dir.Path().string(), moved);
    EXPECT_TRUE(Same(LoadWindowPlacement(dir.Path().string(), kDefault), moved));
    // The save must not leave its side file behind next to window.json.
    EXPECT_FALSE(std::filesystem::exists(dir.File("window.json.new")));
}

TEST(WindowPlacement, AnUnusableFileOpensAtTheDefaultSizeWithALogLine) {
    // In order: empty text, cut-off JSON, an array instead of an object, a missing width, a text
    // where a number belongs, then sizes out of range. Width 0 with height 900 gives "0x900" in
    // the message.
    const std::pair<const char*, const char*> cases[] = {
        {"", "damaged"},
        {"{\"x\": 10, \"y\": 10, \"width\": 600", "damaged"},
        {"[1, 2, 3, 4]", "damaged"},
        {R"({"x": 10, "y": 10, "height": 900})", "damaged"},
        {R"({"x": "left", "y": 10, "width": 600, "height": 900})", "damaged"},
        {R"({"x": 10, "y": 10, "width": 0, "height": 900})", "unusable size 0x900"},
        {R"({"x": 10, "y": 10, "width": 600, "height": 99999})", "unusable size"},
    };
    for (const auto& [text, complaint] : cases) {
        TempDir dir;
        ASSERT_TRUE(dir.Made());
        std::ofstream(dir.File("window.json")) << text;
        platform::Log::TakeRecent();
        EXPECT_TRUE(Same(LoadWindowPlacement(dir.Path().string(), kDefault), kDefault)) << text;
        EXPECT_THAT(platform::Log::TakeRecent(), Contains(HasSubstr(complaint))) << text;
    }
}

TEST(WindowPlacement, AnUnusableSizeIsNeverStored) {
    TempDir dir;
    ASSERT_TRUE(dir.Made());
    SaveWindowPlacement(dir.Path().string(), {5, 5, 600, 900, false});
    // This save must leave the earlier file as it was: the load gives 600x900, neither 0x0 nor the
    // default 540x960.
    SaveWindowPlacement(dir.Path().string(), {5, 5, 0, 0, false});  // a window never shown
    EXPECT_TRUE(Same(LoadWindowPlacement(dir.Path().string(), kDefault), {5, 5, 600, 900, false}));
}

}  // namespace
