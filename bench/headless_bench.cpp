// How fast the headless runner plays, against Bullet alone on the same bodies, from the same
// run:
// - BM_RestingBoard: `advance` on a board of resting cubes, 60 s of play a round, and the same
//   60 s of the same cubes built straight on Bullet with the engine's world settings
//   (platform::ReferenceWorld), rounds alternating. game_x and bullet_x are seconds of play
//   per second (medians of the rounds); rate_vs_bullet is the game's rate as a share of
//   Bullet's, the median of the rounds' shares; bullet_share is the part of a round of the game
//   that Bullet's own step takes.
// - BM_Autoplay/seed: `--autoplay 200` as the runner plays it, from the start of the scene to
//   its end. x_real_time is seconds of play per second; its anchor is Bullet's own step time
//   within the same run on the game's very bodies (platform::BulletStepClock): bullet_share of
//   the run, and bullet_x, the rate at which Bullet alone would have played it.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/autoplay_bot.h"
#include "app/command_session.h"
#include "app/game_session.h"
#include "app/session_seed.h"
#include "audio/audio_random.h"
#include "bench_scene.h"
#include "bench_timing.h"
#include "platform/physics/bullet_step_clock.h"

namespace {

using bench::Clock;
using bench::Median;
using bench::Seconds;

constexpr int kRestingRoundFrames = 3600;  // a minute of play
constexpr double kRestingRoundSeconds = kRestingRoundFrames * double(bench::kFrame);

void BM_RestingBoard(benchmark::State& state) {
    bench::SideBySide s(int(state.range(0)));
    std::vector<double> game, bullet, shares;
    for (auto _ : state) {
        const double g = Seconds([&] { s.game.Frames(kRestingRoundFrames); });
        const double b = Seconds([&] {
            for (int i = 0; i < kRestingRoundFrames; ++i) s.bullet.Frame(bench::kFrame);
        });
        game.push_back(kRestingRoundSeconds / g);
        bullet.push_back(kRestingRoundSeconds / b);
        shares.push_back(b / g);
        state.SetIterationTime(g);
    }
    // One more round with Bullet's own step time read: its hooks cost a little, so the rounds
    // above run without them.
    platform::BulletStepClock inGame;
    const double g = Seconds([&] { s.game.Frames(kRestingRoundFrames); });
    state.counters["bullet_share"] = inGame.Seconds() / g;
    state.counters["game_x"] = Median(game);
    state.counters["bullet_x"] = Median(bullet);
    state.counters["rate_vs_bullet"] = Median(shares);
    state.SetLabel(s.game.Label());
}
BENCHMARK(BM_RestingBoard)
    ->Arg(40)
    ->Arg(100)
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

constexpr int kAutoplayThrows = 200;

void BM_Autoplay(benchmark::State& state) {
    const int seed = int(state.range(0));
    platform::Log::SetEcho(false);
    const std::string dir = (std::filesystem::temp_directory_path() /
                             ("cube-bench-autoplay-" + std::to_string(getpid())))
                                .string();
    for (auto _ : state) {
        std::filesystem::remove_all(dir);
        platform::BulletStepClock bullet;
        double played = 0.0;
        std::int64_t score = 0;
        const double wall = Seconds([&] {
            Options options;
            options.headless = true;
            options.dataDir = dir;
            options.seed = seed;
            options.autoplay = kAutoplayThrows;
            options.notifications = "store";
            CommandSession session(options);
            session.seed = SeedSession(options);
            AutoplayBot bot(session.Input(), session.FrameSeconds(), session.seed.seed);
            bot.Play(kAutoplayThrows);
            session.Quit();
            played = session.Scene().time.unscaledTime;
            score = GameController::Instance ? GameController::Instance->PlayerScore : 0;
        });
        state.SetIterationTime(wall);
        state.counters["x_real_time"] = played / wall;
        state.counters["bullet_x"] = played / bullet.Seconds();
        state.counters["bullet_share"] = bullet.Seconds() / wall;
        state.SetLabel("seed " + std::to_string(seed) + ", " + std::to_string(kAutoplayThrows) +
                       " throws, score " + std::to_string(score));
        platform::Log::TakeRecent();
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Autoplay)
    ->DenseRange(1, 5)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
