// What the game says when its command line or its surroundings do not let it run as asked:
// a clear message and an exit code, never a silent default.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/game_process.h"

namespace {

using std::chrono::seconds;
using testing::HasSubstr;

// With none of these the game has no display to open a window on.
const std::vector<std::string> kDisplayVariables = {"DISPLAY", "WAYLAND_DISPLAY",
                                                    "SDL_VIDEODRIVER"};

class CommandLineTest : public GameProcessTest {
  protected:
    ChildResult RunWithoutDisplay(std::vector<std::string> args, std::string input = "") {
        ChildSpec spec = Spec(std::move(args), std::move(input));
        spec.unsetEnv = kDisplayVariables;
        return Child(spec).Wait(seconds(30));
    }
};

TEST_F(CommandLineTest, AScreenshotIsDrawnOffscreenAndAScriptsBadLinesAreAnswered) {
    const std::string script = WriteScript({
        R"({"cmd":"advance","seconds":0.5})",
        "\xff\xfe",
        R"({"cmd":"advance","seconds":-1})",
        R"({"cmd":"pointer","action":"press","world":[0,3]})",
    });
    const std::string shot = dir.File("shot.png");
    const ChildResult r =
        RunWithoutDisplay({"--data-dir", DataDir(), "--screenshot", shot, "--script", script});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_THAT(r.out, HasSubstr("wrote " + shot));
    EXPECT_THAT(r.err,
                HasSubstr(":2: {\"error\":\"bad command: the line is not UTF-8 text (byte 1)\""));
    EXPECT_THAT(r.err, HasSubstr(":3: {\"error\":\"advance needs"));
    EXPECT_THAT(r.err, testing::Not(HasSubstr(":4:"))) << "good lines are not echoed";
}

}  // namespace
