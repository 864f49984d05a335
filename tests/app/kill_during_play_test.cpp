// A game killed at any moment of play leaves a store that opens, with every value whole: the
// next start restores what the last save wrote.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/board_text.h"
#include "core/text_values.h"
#include "platform/log/log.h"
#include "platform/prefs/preference_store.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

// Throws and leaves the app (which saves the board) over and over, as a restless player would.
std::string WriteRestlessScript(const TempDir& dir) {
    const std::string path = dir.File("restless.jsonl");
    std::ofstream out(path);
    for (int i = 0; i < 400; ++i) {
        const float x = float(i % 5 - 2) * 0.4f;
        out << R"({"cmd":"pointer","action":"press","world":[0,3]})"
            << "\n"
            << R"({"cmd":"pointer","action":"move","world":[)" << x << R"(,3]})"
            << "\n"
            << R"({"cmd":"advance","seconds":0.2})"
            << "\n"
            << R"({"cmd":"pointer","action":"release","world":[)" << x << R"(,3]})"
            << "\n"
            << R"({"cmd":"advance","seconds":0.6})"
            << "\n"
            << R"({"cmd":"app","event":"focusLost"})"
            << "\n";
    }
    return path;
}

// Plays the script on the data directory and kills the game after `delay`.
void PlayAndKill(const std::string& dataDir, const std::string& script,
                 std::chrono::milliseconds delay, int seed) {
    const std::string binary = GameBinary().string();
    const std::string seedText = std::to_string(seed);
    std::vector<std::string> args = {binary,   "--headless", "--script",   script,
                                     "--seed", seedText,     "--data-dir", dataDir};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

TEST(KillDuringPlay, TheStoreAlwaysOpensWithWholeValues) {
    TempDir dir;
    ASSERT_TRUE(dir.Made());
    platform::Log::SetEcho(false);
    const std::string script = WriteRestlessScript(dir);
    std::mt19937 random(7);
    int restoredBoards = 0;
    for (int round = 0; round < 8; ++round) {
        PlayAndKill(dir.File(""), script, std::chrono::milliseconds(150 + random() % 600),
                    round + 1);
        platform::Log::TakeRecent();
        platform::PreferenceStore store(dir.File("prefs.sqlite"));
        for (const std::string& line : platform::Log::TakeRecent())
            EXPECT_THAT(line, testing::Not(testing::HasSubstr("damaged"))) << "round " << round;

        if (store.HasKey("PlayerScore")) {
            EXPECT_TRUE(ParseInt64(store.GetString("PlayerScore", "")).has_value()) << round;
        }
        if (store.HasKey("ActiveCubesList")) {
            const std::string board = store.GetString("ActiveCubesList", "");
            const size_t entries = std::count(board.begin(), board.end(), '!') + 1;
            EXPECT_EQ(ReadBoardText(board).size(), entries) << board;
            ++restoredBoards;
        }
    }
    EXPECT_GT(restoredBoards, 0) << "no round got as far as saving a board";
}

}  // namespace
