// What the game says when its command line or its surroundings do not let it run as asked:
// a clear message and an exit code, never a silent default or a window nobody sees.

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

// Adds a way to start the game with no display to find, so that a test gives the same result on a
// desktop and on a build machine without a screen.
class CommandLineTest : public GameProcessTest {
  protected:
    // Removes all of kDisplayVariables from the child's environment and waits at most 30 seconds.
    // An empty `input` leaves standard input a pipe, as in Launch, while a path makes the child
    // read that file.
    ChildResult RunWithoutDisplay(std::vector<std::string> args, std::string input = "") {
        ChildLaunch launch = Launch(std::move(args), std::move(input));
        launch.unsetEnv = kDisplayVariables;
        return Child(launch).Wait(seconds(30));
    }
};

struct BadOption {
    // What the case adds to the command line; the test puts a valid --data-dir pair in front of
    // it.
    std::vector<std::string> args;
    std::string message;  ///< a part of what the game must say
};

TEST_F(CommandLineTest, BadOptionsAreRefusedWithTheReason) {
    // An empty name makes this the path of the temporary folder itself, which the script case
    // needs: it exists but cannot be read as a file.
    const std::string folder = dir.File("");
    // Several values sit just outside a limit: 199 below 200, 86401 above 86400. Others start with
    // good digits, as 12abc and 300px do, so a parser that stops at the first odd character would
    // wrongly take them. 99999999999999999999 is more than 64 bits hold.
    const std::vector<BadOption> cases = {
        {{"--headless", "--seed", "12abc"}, "--seed needs a whole number"},
        {{"--headless", "--seed", "-5"}, "--seed needs a whole number"},
        {{"--headless", "--seed", "99999999999999999999"}, "--seed needs a whole number"},
        {{"--autoplay", "-3"}, "--autoplay needs a number of throws"},
        {{"--autoplay", "3x"}, "--autoplay needs a number of throws"},
        {{"--headless", "--width", "abc"}, "--width needs a whole number of pixels"},
        {{"--headless", "--width", "300px"}, "--width needs a whole number of pixels"},
        {{"--headless", "--height", "99999999999"}, "--height needs a whole number of pixels"},
        {{"--headless", "--height", "199"}, "from 200 to 16384"},
        {{"--screenshot", "shot.png", "--after", "-1"}, "--after needs a number of seconds"},
        {{"--screenshot", "shot.png", "--after", "nan"}, "--after needs a number of seconds"},
        {{"--screenshot", "shot.png", "--after", "86401"}, "from 0 to 86400"},
        {{"--headless", "--data-dir"}, "missing value after --data-dir"},
        {{"--fly"}, "unknown option --fly"},
        {{"--script", "commands.jsonl"}, "--script needs --headless or --screenshot"},
        {{"--autoplay", "2", "--screenshot", "shot.png"}, "takes no --screenshot"},
        {{"--headless", "--frame-stats"}, "--frame-stats measures the window's own frames"},
        {{"--screenshot", "shot.png", "--frame-stats"}, "--frame-stats measures"},
        {{"--screenshot", "shot.png", "--quality", "ultra"},
         "--quality needs full, software or auto"},
        {{"--headless", "--quality", "full"}, "--quality is how the window draws"},
        {{"--headless", "--notifications", "loud"}, "--notifications needs desktop, store or off"},
        {{"--headless", "--notification-intent", "x"}, "--notification-intent needs a reminder"},
        {{"--headless", "--deliver-notifications"}, "delivers reminders and plays nothing"},
        {{"--headless", "--script", folder}, "is a directory"},
        {{"--headless", "--script", dir.File("missing.jsonl")}, "cannot read script"},
    };
    for (const BadOption& c : cases) {
        // The good data directory comes first, so in the case that ends in a bare --data-dir it is
        // the second one that lacks its value.
        std::vector<std::string> args = {"--data-dir", DataDir()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // With /dev/null as input, a game that wrongly accepted the options reads the end of its
        // commands at once instead of waiting for more.
        const ChildResult r = RunWithoutDisplay(args, "/dev/null");
        const std::string shown = testing::PrintToString(c.args);
        // A refused command line gives 2, which scripts can tell from the 1 of a window that could
        // not be opened.
        EXPECT_EQ(r.exitCode, 2) << shown << "\n" << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.message)) << shown;
        // The reason belongs on standard error alone, because a headless run's standard output is
        // read as JSON lines.
        EXPECT_EQ(r.out, "") << shown;
    }
}

TEST_F(CommandLineTest, WithoutADisplayTheWindowSaysSoAndPointsToTheHeadlessDemo) {
    const ChildResult r = RunWithoutDisplay({"--data-dir", DataDir()});
    EXPECT_FALSE(r.timedOut) << "it drew a window nobody could see";
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr("no display"));
    EXPECT_THAT(r.err, HasSubstr("--headless --autoplay 20"));
    // The store would be in the data directory had a game begun, so its absence shows that the
    // display is checked first.
    EXPECT_FALSE(std::filesystem::exists(DataDir() + "/prefs.sqlite")) << "no game was started";
}

TEST_F(CommandLineTest, AWindowOnADisplayThatCannotBeUsedGivesSdlsReason) {
    // RunWithoutDisplay does not fit here, since this case has to set two of the variables which
    // that one removes.
    ChildLaunch launch = Launch({"--data-dir", DataDir()}, "/dev/null");
    launch.unsetEnv = {"WAYLAND_DISPLAY"};
    // DISPLAY names a screen, so the game gets past its "no display" answer and asks SDL for a
    // window; the made-up driver then makes SDL fail whether or not a screen is there.
    launch.setEnv = {"SDL_VIDEODRIVER=nosuchdriver", "DISPLAY=:0"};
    const ChildResult r = Child(launch).Wait(seconds(30));
    EXPECT_FALSE(r.timedOut) << "it drew a window nobody could see";
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr("no window could be opened on the display"));
    EXPECT_THAT(r.err, HasSubstr("nosuchdriver not available")) << "SDL's own words";
}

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
    // Refused script lines are reported but do not fail the run, and the picture is still written.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_THAT(r.out, HasSubstr("wrote " + shot));
    EXPECT_THAT(r.err, HasSubstr("Window: 540x960 (portrait)"));
    EXPECT_THAT(r.err,
                HasSubstr(":2: {\"error\":\"bad command: the line is not UTF-8 text (byte 1)\""));
    EXPECT_THAT(r.err, HasSubstr(":3: {\"error\":\"advance needs"));
    EXPECT_THAT(r.err, testing::Not(HasSubstr(":4:"))) << "good lines are not echoed";
}

}  // namespace
