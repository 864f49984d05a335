// A game killed at any moment of play leaves a store that opens, with every value whole, and
// with a board, a throwing cube, a score and a phase from one moment of play.

#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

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

// The cubes of a stored board. A text cut short or mixed from two writes holds entries that
// do not parse; a cube that was in flight past the board's end is only left out.
std::vector<BoardEntry> WholeBoard(const std::string& text) {
    platform::Log::TakeRecent();
    std::vector<BoardEntry> cubes = ReadBoardText(text);
    for (const std::string& line : platform::Log::TakeRecent())
        EXPECT_THAT(line, testing::Not(testing::HasSubstr("damaged"))) << text;
    return cubes;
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
    // A slow machine (a sanitizer build among many tests) may not reach its first save within
    // the usual delays: then a few more rounds follow, each allowed twice as long.
    unsigned stretch = 1;
    for (int round = 0; round < 8 || (restoredBoards == 0 && round < 12); ++round) {
        if (round >= 8) stretch *= 2;
        const auto delay = std::chrono::milliseconds(stretch * (150 + random() % 600));
        PlayAndKill(dir, script, delay, unsigned(random()));
        platform::Log::TakeRecent();
        platform::PreferenceStore store(dir.File("prefs.sqlite"));
        for (const std::string& line : platform::Log::TakeRecent())
            EXPECT_THAT(line, testing::Not(testing::HasSubstr("damaged"))) << "round " << round;

        if (store.HasKey("PlayerScore")) {
            EXPECT_TRUE(ParseInt64(store.GetString("PlayerScore", "")).has_value()) << round;
        }
        if (store.HasKey("ActiveCubesList")) {
            WholeBoard(store.GetString("ActiveCubesList", ""));
            ++restoredBoards;
        }
    }
    EXPECT_GT(restoredBoards, 0) << "no round got as far as saving a board";
}

// --- 200 kills of the demo bot ------------------------------------------------------------

constexpr int kKills = 200;
// As many games at once as this process may use cores (a few at most), so that the kills of a
// slow machine or a sanitizer build take no longer than they must.
int RunningAtOnce() {
    cpu_set_t cores;
    const int usable = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 2;
    return std::clamp(usable, 2, 6);
}
constexpr const char* kBotSeed = "3";       // every round plays the same game: only the kill moves
constexpr const char* kTimedThrows = "13";  // the game the kills are spread over
constexpr const char* kThrowsToKill = "100000";  // never done before its kill

// A crowded board that the bot loses after some seven throws: within its first 13 the rounds
// see merges, the game over that clears the board, and merges and a bomb in the game after it.
void WriteCrowdedStart(const std::string& path) {
    std::string board;
    for (int i = 0; i < 28; ++i) {
        const glm::vec3 at{-1.85f + 1.23f * float(i % 4), 0.98f, 14.0f - 1.25f * float(i / 4)};
        board += (i ? "!" : "") + std::to_string(5 + i * 7 % 9) + "?" + VectorToString(at) +
                 "?(0.00, 0.00, 0.00)";
    }
    platform::PreferenceStore store(path);
    store.SetString("ActiveCubesList", board);
    store.SetString("PlayerScore", "500");
    store.SetString("PlayerBestScore", "800");
    store.SetInt("CurrentPhase", 13);
    store.SetInt("CurrentThrowingCube", 3);
}

// What a start after the kill finds of the game.
struct StoredGame {
    std::string score, best;
    int phase = 0;
    int colors = 0;  ///< the theme, drawn anew at each game over (never the same twice in a row)
    std::optional<std::string> board;
    std::optional<int> throwingCube;
};

StoredGame ReadStoredGame(const platform::PreferenceStore& store) {
    StoredGame g{store.GetString("PlayerScore", "0"),
                 store.GetString("PlayerBestScore", "0"),
                 store.GetInt("CurrentPhase", 3),
                 store.GetInt("RandomColor", 0),
                 std::nullopt,
                 std::nullopt};
    if (store.HasKey("ActiveCubesList")) g.board = store.GetString("ActiveCubesList", "");
    if (store.HasKey("CurrentThrowingCube")) g.throwingCube = store.GetInt("CurrentThrowingCube");
    return g;
}

// One game of the bot, in a folder of its own, to be killed at `killAt`.
struct Round {
    std::unique_ptr<TempDir> dir;
    std::unique_ptr<Child> game;
    std::chrono::steady_clock::time_point killAt;
};

std::unique_ptr<Child> StartBot(const TempDir& dir, const std::string& start, const char* throws) {
    std::filesystem::remove_all(dir.File("data"));
    std::filesystem::create_directories(dir.File("data"));
    std::filesystem::copy_file(start, dir.File("data/prefs.sqlite"));
    return std::make_unique<Child>(
        ChildLaunch{GameBinary().string(),
                    {"--autoplay", throws, "--seed", kBotSeed, "--data-dir", dir.File("data")},
                    dir.Path(),
                    "/dev/null",
                    {},
                    {}});
}

// How long the bot takes here to start and to play `throws`, with as many games running at
// once as the rounds run: the kills are spread over its play, however fast the machine.
std::chrono::microseconds TimeOfAGame(const std::string& start, const char* throws) {
    std::vector<std::unique_ptr<TempDir>> dirs;
    std::vector<std::unique_ptr<Child>> games;
    const auto began = std::chrono::steady_clock::now();
    for (int i = 0; i < RunningAtOnce(); ++i) {
        dirs.push_back(std::make_unique<TempDir>());
        games.push_back(StartBot(*dirs.back(), start, throws));
    }
    for (auto& game : games) EXPECT_EQ(game->Wait().exitCode, 0);
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 began);
}

TEST(KillDuringPlay, TwoHundredKillsOfTheBotLeaveBoardScoreAndPhaseOfOneMoment) {
    platform::Log::SetEcho(false);
    TempDir base;
    ASSERT_TRUE(base.Made());
    const std::string start = base.File("start.sqlite");
    WriteCrowdedStart(start);
    const std::chrono::microseconds startUp = TimeOfAGame(start, "0");
    const std::chrono::microseconds whole = TimeOfAGame(start, kTimedThrows);
    const unsigned seed = KillSeed();
    std::cout << "[ seed     ] CUBE_KILL_SEED=" << seed << " (kills spread from "
              << startUp.count() / 1000 << " to " << whole.count() / 1000 << " ms)\n";
    SCOPED_TRACE("CUBE_KILL_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delayUs(
        long(startUp.count()), std::max(long(whole.count()), long(startUp.count())));

    // The game is the same in every round, so a stored score (with the best, the phase and the
    // colours, which tell one game after a game over from the next) names one moment of it,
    // and must come with the same board and throwing cube each time.
    using MomentKey = std::tuple<std::string, std::string, int, int>;
    std::map<MomentKey, StoredGame> moments;
    // And each moment's board is its own: every move of the score comes with a move of the
    // board (a merge, a bomb, a game over that clears it), so a board stored with two scores
    // was left behind by the score.
    std::map<std::string, MomentKey> boards;
    int started = 0, checked = 0, afterTheGameOver = 0;
    std::vector<Round> rounds(static_cast<size_t>(RunningAtOnce()));
    auto launch = [&](Round& r) {
        if (!r.dir) r.dir = std::make_unique<TempDir>();
        r.game = StartBot(*r.dir, start, kThrowsToKill);
        r.killAt = std::chrono::steady_clock::now() + std::chrono::microseconds(delayUs(random));
        ++started;
    };
    for (Round& r : rounds) launch(r);
    while (checked < kKills) {
        Round& r =
            *std::min_element(rounds.begin(), rounds.end(), [](const Round& a, const Round& b) {
                return a.game && (!b.game || a.killAt < b.killAt);
            });
        std::this_thread::sleep_until(r.killAt);
        r.game->Signal(SIGKILL);
        const ChildResult result = r.game->Wait();
        r.game.reset();
        ++checked;
        SCOPED_TRACE("round " + std::to_string(checked));
        EXPECT_EQ(result.exitCode, -1) << "the bot ended before its kill: " << result.err;

        platform::Log::TakeRecent();
        const platform::PreferenceStore store(r.dir->File("data/prefs.sqlite"));
        for (const std::string& line : platform::Log::TakeRecent())
            EXPECT_THAT(line, testing::Not(testing::HasSubstr("damaged")));
        const StoredGame g = ReadStoredGame(store);
        EXPECT_TRUE(ParseInt64(g.score).has_value()) << g.score;
        if (g.board) {
            for (const BoardEntry& cube : WholeBoard(*g.board))
                EXPECT_LE(cube.phase, g.phase) << "a cube above the highest phase stored";
        }
        if (g.score != "0") {
            EXPECT_TRUE(g.board) << "a score of " << g.score << " with no board";
        }
        if (g.phase < 13) ++afterTheGameOver;

        const auto [known, isNew] =
            moments.emplace(MomentKey{g.score, g.best, g.phase, g.colors}, g);
        if (!isNew) {
            EXPECT_EQ(g.board, known->second.board)
                << "score " << g.score << " came with two boards";
            EXPECT_EQ(g.throwingCube, known->second.throwingCube) << "score " << g.score;
        }
        if (g.board) {
            const auto [seen, first] =
                boards.emplace(*g.board, MomentKey{g.score, g.best, g.phase, g.colors});
            EXPECT_TRUE(first || std::get<0>(seen->second) == g.score)
                << "one board stored with the scores " << std::get<0>(seen->second) << " and "
                << g.score;
        }
        if (started < kKills) launch(r);
    }
    std::cout << "[ moments  ] " << moments.size() << " moments of play, " << afterTheGameOver
              << " rounds after the game over\n";
    RecordProperty("moments", int(moments.size()));
    EXPECT_GE(moments.size(), 8u) << "the kills hardly reached into the game";
}

}  // namespace
