// However a session ends (a quit command, the end of its commands, a signal), the game is left
// as the app's quit leaves it: saved once, so the next start finds the board.

#include <signal.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/game_process.h"

namespace {

using std::chrono::seconds;

constexpr const char* kSaveLine = "Saving the Game";

const std::vector<std::string> kThrow = {
    // a stored empty board: the game starts without a start scenario
    R"({"cmd":"set","pref":"ActiveCubesList","text":""})",
    R"({"cmd":"advance","seconds":6})",  // the five-second loading screen, and a second
    R"({"cmd":"pointer","action":"press","world":[0,3]})",
    R"({"cmd":"pointer","action":"move","world":[1,3]})",
    R"({"cmd":"advance","seconds":0.3})",
    R"({"cmd":"pointer","action":"release","world":[1,3]})",
    R"({"cmd":"advance","seconds":2})",
};

class SessionEndTest : public GameProcessTest {
  protected:
    /// The cubes on the board when the game starts again on the same data directory.
    int CubesOnTheBoardNextTime() {
        const ChildResult r =
            PlayHeadless({R"({"cmd":"advance","seconds":5.5})", R"({"cmd":"state"})",
                          R"({"cmd":"app","event":"quit"})"});
        const std::vector<json> answers = JsonLines(r.out);
        if (answers.size() != 3) return -1;
        return int(answers[1]["GameController"]["activeCubesList"].size());
    }
    /// Writes `commands` to the game's standard input, one a line.
    static void Give(Child& game, const std::vector<std::string>& commands) {
        for (const std::string& c : commands) game.Write(c + "\n");
    }
};

struct ScriptEnding {
    const char* name;
    std::vector<std::string> tail;  ///< what follows the throw
    size_t answers;                 ///< lines answered after the throw
};

TEST_F(SessionEndTest, AScriptThatQuitsOrJustEndsSavesOnce) {
    const std::vector<ScriptEnding> endings = {
        {"quit", {R"({"cmd":"app","event":"quit"})"}, 1},
        {"quit, and lines after it", {R"({"cmd":"app","event":"quit"})", R"({"cmd":"state"})"}, 1},
        {"quit twice", {R"({"cmd":"app","event":"quit"})", R"({"cmd":"app","event":"quit"})"}, 1},
        {"the end of input", {}, 0},
    };
    for (const ScriptEnding& e : endings) {
        SCOPED_TRACE(e.name);
        std::filesystem::remove_all(DataDir());
        std::vector<std::string> commands = kThrow;
        commands.insert(commands.end(), e.tail.begin(), e.tail.end());
        const ChildResult r = PlayHeadless(commands);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(JsonLines(r.out).size(), kThrow.size() + e.answers) << "nothing after a quit";
        EXPECT_EQ(Count(r.err, kSaveLine), 1) << r.err;
        EXPECT_EQ(CubesOnTheBoardNextTime(), 1);
    }
}

TEST_F(SessionEndTest, ASignalEndsAHeadlessSessionWaitingForCommandsWithOneSave) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        std::filesystem::remove_all(DataDir());
        Child game(Launch({"--headless", "--data-dir", DataDir(), "--seed", "1"}));
        ASSERT_TRUE(game.Started());
        Give(game, kThrow);
        ASSERT_TRUE(game.WaitForOut(kThrow.size(), seconds(60)));
        game.Signal(signal);  // the input stays open: the game is waiting for more
        const ChildResult r = game.Wait(seconds(30));
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(Count(r.err, kSaveLine), 1) << r.err;
        EXPECT_EQ(CubesOnTheBoardNextTime(), 1);
    }
}

TEST_F(SessionEndTest, ASignalStopsALongAdvanceAndSaysHowFarItGot) {
    Child game(Launch({"--headless", "--data-dir", DataDir(), "--seed", "1"}));
    ASSERT_TRUE(game.Started());
    Give(game, {R"({"cmd":"advance","seconds":86400})"});
    // past the loading screen (nothing is saved before the game has loaded)
    ASSERT_TRUE(game.WaitForErr("version updated", seconds(60))) << "the game has started";
    game.Signal(SIGTERM);
    const ChildResult r = game.Wait(seconds(30));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::vector<json> answers = JsonLines(r.out);
    ASSERT_EQ(answers.size(), 1u) << r.out;
    EXPECT_EQ(answers[0]["ok"], false);
    EXPECT_THAT(answers[0]["error"].get<std::string>(), testing::HasSubstr("stopped after"));
    EXPECT_LT(answers[0]["frames"].get<long>(), 86400L * 60);
    EXPECT_EQ(Count(r.err, kSaveLine), 1) << r.err;
}

TEST_F(SessionEndTest, ASignalEndsTheDemoBotWithItsSummaryAndOneSave) {
    Child game(
        Launch({"--autoplay", "100000", "--data-dir", DataDir(), "--seed", "3"}, "/dev/null"));
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForErr("Throw 3:", seconds(60)));
    game.Signal(SIGINT);
    const ChildResult r = game.Wait(seconds(30));
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Count(r.err, kSaveLine), 1) << r.err;
    const std::vector<json> summary = JsonLines(r.out);
    ASSERT_EQ(summary.size(), 1u) << r.out;
    EXPECT_GE(summary[0]["throws"].get<int>(), 3);
    EXPECT_LT(summary[0]["throws"].get<int>(), 100000);
}

TEST_F(SessionEndTest, ASignalClosesTheWindowWithOneSave) {
    ChildLaunch launch = Launch({"--data-dir", DataDir(), "--seed", "1"}, "/dev/null");
    launch.setEnv = {"SDL_VIDEODRIVER=offscreen"};  // a window drawn where nobody sees it
    Child game(launch);
    ASSERT_TRUE(game.Started());
    // past the loading screen: until it has started the game nothing is saved
    ASSERT_TRUE(game.WaitForErr("version updated", seconds(60))) << game.ErrSoFar();
    game.Signal(SIGTERM);
    const ChildResult r = game.Wait(seconds(30));
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Count(r.err, kSaveLine), 1) << r.err;
}

}  // namespace
