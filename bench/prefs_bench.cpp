// What the preference store costs the main thread: one set, and a merge frame with its writes,
// also while another process holds the store's write lock. Each run reports the p50, p99 and
// largest times. scripts/bench-prefs runs this program built on the store as it was before too,
// in one go. The store lives under TMPDIR (or /tmp): point it at a real disk, not a tmpfs.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_scene.h"
#include "core/save_controller.h"
#include "cubes/object_pool_manager.h"
#include "platform/scene/tweens.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

struct Spread {
    double p50 = 0, p99 = 0, max = 0;
};

Spread SpreadOf(std::vector<double> times) {
    if (times.empty()) return {};
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[times.size() * 99 / 100], times.back()};
}

void Report(benchmark::State& state, const std::string& prefix, const Spread& s) {
    state.counters[prefix + "p50_us"] = s.p50;
    state.counters[prefix + "p99_us"] = s.p99;
    state.counters[prefix + "max_us"] = s.max;
}

// One set as the game makes them at every merge: the score as text, the phase as an int.
void BM_OneSet(benchmark::State& state) {
    platform::Log::SetEcho(false);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("cube-bench-set-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<double> times;
    {
        platform::PreferenceStore store((dir / "prefs.sqlite").string());
        for (auto _ : state) {
            times.clear();
            for (int i = 0; i < int(state.range(0)); ++i) {
                const std::string score = std::to_string(1000 + i);
                const auto start = Clock::now();
                if (i % 2)
                    store.SetString("PlayerScore", score);
                else
                    store.SetInt("CurrentPhase", 3 + i % 20);
                times.push_back(Micros(Clock::now() - start));
            }
        }
    }
    std::filesystem::remove_all(dir);
    Report(state, "", SpreadOf(times));
}
BENCHMARK(BM_OneSet)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Another process holding the store's write lock: the sqlite3 program in a transaction that is
// left open until it is let go.
class LockHolder {
  public:
    explicit LockHolder(const std::string& path) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string program = "sqlite3", file = path;
        char* argv[] = {program.data(), file.data(), nullptr};
        const bool spawned = posix_spawnp(&pid_, "sqlite3", &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        const std::string take =
            "BEGIN IMMEDIATE;\nINSERT OR REPLACE INTO prefs VALUES ('lock', 'int', 1);\n"
            ".print locked\n";
        if (spawned && ::write(input_, take.data(), take.size()) == ssize_t(take.size())) {
            char answer[16] = {};
            locked_ = ::read(out[0], answer, sizeof answer - 1) > 0 &&
                      std::string(answer).rfind("locked", 0) == 0;
        }
        ::close(out[0]);
    }
    ~LockHolder() {
        if (input_ >= 0) {
            (void)!::write(input_, "COMMIT;\n", 8);
            ::close(input_);
        }
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    bool Locked() const { return locked_; }

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    bool locked_ = false;
};

constexpr int kFramesPerMerge = 150;  // the merge, the launch, the effects and the label's 2 s

// Rounds of a merge on a board of 40 cubes: two settled phase-3 cubes side by side, beyond the
// resting ones, merge in the first physics step; the merged cube is taken off the board
// afterwards so that every round meets the same board. The frame in which the score moves is
// the merge frame: its writes are the score, the phase and (after the change) the board.
// The game scene of bench_scene.h with its store in a file, without a start scenario: only the
// resting cubes, all of numbers of their own, lie on the board.
struct StoredGame {
    std::filesystem::path dir;
    std::string file;
    bench::GameBench game{0};

    explicit StoredGame(int restingCubes)
        : dir(std::filesystem::temp_directory_path() /
              ("cube-bench-merge-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        file = (dir / "prefs.sqlite").string();
        auto store = std::make_unique<platform::PreferenceStore>(file);
        store->SetString("ActiveCubesList", "");
        platform::Random::Seed(42);
        game.scene.reset();
        game.scene = std::make_unique<platform::Scene>(std::move(store));
        game.scene->screen.width = 1080;
        game.scene->screen.height = 1920;
        BuildGameScene(*game.scene);
        game.Frames(5);
        game.PlaceRestingCubes(restingCubes);
        game.Frames(180);
    }
    ~StoredGame() {
        game.scene.reset();
        std::filesystem::remove_all(dir);
    }
};

// Storing the board as the save at a merge does, on its own: the main thread's part of what
// keeping the board with the score costs at every merge.
void BM_StoreTheBoard(benchmark::State& state) {
    StoredGame stored(int(state.range(0)));
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = Clock::now();
        SaveController::Instance->SaveTheGame();
        times.push_back(Micros(Clock::now() - start));
    }
    state.SetLabel(std::to_string(GameController::Instance->activeCubesList.size()) + " cubes");
    Report(state, "", SpreadOf(times));
}
BENCHMARK(BM_StoreTheBoard)->Arg(40)->Arg(80)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void MergeFrames(benchmark::State& state, bool locked) {
    StoredGame stored(40);
    bench::GameBench& game = stored.game;
    const std::string& file = stored.file;
    GameController& gc = *GameController::Instance;
    Gameplay& gp = *Gameplay::Instance;
    std::unique_ptr<LockHolder> other;
    if (locked) {
        other = std::make_unique<LockHolder>(file);
        if (!other->Locked()) state.SkipWithError("the sqlite3 program could not take the lock");
    }
    const char* roundsText = std::getenv("CUBE_BENCH_LOCKED_ROUNDS");
    const int rounds = locked && roundsText ? std::max(1, std::atoi(roundsText)) : 200;
    std::vector<double> merges, usual;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            const size_t before = gc.activeCubesList.size();
            for (float x : {-0.57f, 0.57f})
                gp.SpawnNewCube(3, false, {x, 0.98f, 14.3f}, glm::vec3(0.0f), false, false, 1.5f)
                    .transform()
                    .SetLocalScale(1.15f);
            for (int i = 0; i < kFramesPerMerge; ++i) {
                const std::int64_t score = gc.PlayerScore;
                const auto start = Clock::now();
                game.scene->Frame(bench::kFrame);
                const double took = Micros(Clock::now() - start);
                (gc.PlayerScore != score ? merges : usual).push_back(took);
            }
            while (gc.activeCubesList.size() > before) {
                CubeController* merged = gc.activeCubesList.back();
                gc.activeCubesList.pop_back();
                platform::KillTweens(merged->gameObject());
                ObjectPoolManager::ReturnObjectToPool(merged->gameObject());
            }
        }
    }
    const Spread merge = SpreadOf(merges), other_frames = SpreadOf(usual);
    Report(state, "merge_", merge);
    Report(state, "usual_", other_frames);
    // frames that took over a millisecond longer than a usual frame of this run
    const double limit = other_frames.p50 + 1000.0;
    state.counters["frames_1ms_over"] =
        double(std::count_if(merges.begin(), merges.end(), [&](double t) { return t > limit; }) +
               std::count_if(usual.begin(), usual.end(), [&](double t) { return t > limit; }));
    state.counters["merges"] = double(merges.size());
}

void BM_MergeFrame(benchmark::State& state) {
    MergeFrames(state, false);
}
BENCHMARK(BM_MergeFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MergeFrameWhileAnotherProcessHoldsTheLock(benchmark::State& state) {
    MergeFrames(state, true);
}
BENCHMARK(BM_MergeFrameWhileAnotherProcessHoldsTheLock)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
