// A game killed at any moment of play leaves a store that opens, with every value whole: the
// next start restores what the last save wrote.

#include <signal.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string_view>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/board_text.h"
#include "core/text_values.h"
#include "platform/log/log.h"
#include "platform/prefs/preference_store.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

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
void PlayAndKill(const TempDir& dir, const std::string& script, std::chrono::milliseconds delay,
                 unsigned gameSeed) {
    Child game({GameBinary().string(),
                {"--headless", "--script", script, "--seed", std::to_string(gameSeed), "--data-dir",
                 dir.File("")},
                dir.Path(),
                "/dev/null",
                {},
                {}});
    ASSERT_TRUE(game.Started());
    std::this_thread::sleep_for(delay);
    game.Signal(SIGKILL);
    game.Wait();
}

// The seed of the kill delays and of the games' seeds: CUBE_KILL_SEED replays a run's, else a
// new one each run, so that runs together cover many moments of play. (The kill lands on a
// wall-clock moment, so a replay hits nearly, not exactly, the same frame.)
unsigned KillSeed() {
    const char* text = std::getenv("CUBE_KILL_SEED");
    if (!text || !*text) return std::random_device{}();
    const std::string_view view(text);
    unsigned seed = 0;
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), seed);
    if (error != std::errc() || end != view.data() + view.size())
        ADD_FAILURE() << "CUBE_KILL_SEED must be a whole number, not \"" << text << "\"";
    return seed;
}

TEST(KillDuringPlay, TheStoreAlwaysOpensWithWholeValues) {
    TempDir dir;
    ASSERT_TRUE(dir.Made());
    platform::Log::SetEcho(false);
    const std::string script = WriteRestlessScript(dir);
    const unsigned seed = KillSeed();
    RecordProperty("CUBE_KILL_SEED", std::to_string(seed));
    std::cout << "[ seed     ] CUBE_KILL_SEED=" << seed
              << " (set it to replay these kill delays and game seeds)\n";
    SCOPED_TRACE("CUBE_KILL_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    int restoredBoards = 0;
    for (int round = 0; round < 8; ++round) {
        const auto delay = std::chrono::milliseconds(150 + random() % 600);
        PlayAndKill(dir, script, delay, unsigned(random()));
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
