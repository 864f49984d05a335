// The cost of one 60 Hz frame of the game (its logic, the engine layer and physics) against the
// same world built straight on Bullet with the engine's world settings
// (platform::ReferenceWorld): with cubes resting on the board, and while a cube is thrown among
// them. Each iteration runs a round of the game and then the same round on Bullet alone.
// Reported per frame, medians over the rounds:
//   game_us     the game's frame
//   bullet_us   Bullet alone
//   ratio       game ÷ Bullet alone, the median of the rounds' ratios
// The headless runner's rates are headless_bench's.

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_scene.h"
#include "bench_timing.h"
#include "cubes/object_pool_manager.h"

namespace {

using bench::Clock;
using bench::Median;
using bench::Seconds;

// The rounds' times, in seconds, and what they come to per frame.
struct Rounds {
    void Report(benchmark::State& state, int framesPerRound, const std::string& label) const {
        const double perFrame = 1e6 / framesPerRound;
        std::vector<double> ratios;
        for (size_t i = 0; i < game.size(); ++i) ratios.push_back(game[i] / bullet[i]);
        state.counters["game_us"] = Median(game) * perFrame;
        state.counters["bullet_us"] = Median(bullet) * perFrame;
        state.counters["ratio"] = Median(ratios);
        state.SetLabel(label);
    }

    std::vector<double> game, bullet;
};

constexpr int kRestingRound = 60;

void BM_FrameWithRestingCubes(benchmark::State& state) {
    bench::SideBySide s(int(state.range(0)));
    Rounds rounds;
    for (auto _ : state) {
        const double game = Seconds([&] { s.game.Frames(kRestingRound); });
        rounds.game.push_back(game);
        rounds.bullet.push_back(Seconds([&] {
            for (int i = 0; i < kRestingRound; ++i) s.bullet.Frame(bench::kFrame);
        }));
        state.SetIterationTime(game);
    }
    rounds.Report(state, kRestingRound, s.game.Label());
}
BENCHMARK(BM_FrameWithRestingCubes)
    ->Arg(40)
    ->Arg(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A throw as the player makes it on a board of resting cubes: press, drag, release after 12
// frames, then the flight into them. Every round starts afresh from the same settled board,
// so that the game and Bullet alone meet the same cubes. The copies then replay, frame by
// frame, what code did to the bodies: the thrown cube follows the game's until it reaches the
// first cube (dragged, launched, pushed on through the band before the lose line), and the
// settings the game changed (the rotation freeze lifted, the drag dropped) and the next
// throwing cube, which joins and grows, are taken over. Only the frames are timed, not the
// replaying.
constexpr int kFramesPerThrow = 75;
constexpr int kReleaseFrame = 12;

// The thrown cube leaves at 20 m/s (its 20 N s push on 1 kg) and keeps above this speed until
// it meets the board's cubes.
constexpr float kFlyingSpeed = 10.0f;

struct ThrowFrame {
    std::vector<platform::ReferenceBody> bodies;  // after the frame
    bool followCube = false;                      // moved by code, or flying on as code sent it
    glm::vec3 cubePosition{0.0f}, cubeVelocity{0.0f};
    glm::quat cubeRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

double ReplayThrow(platform::ReferenceWorld& r, platform::BodyId cube,
                   const std::vector<ThrowFrame>& frames) {
    double seconds = 0.0;
    for (size_t i = 0; i < frames.size(); ++i) {
        seconds += Seconds([&] { r.Frame(bench::kFrame); });
        const ThrowFrame& f = frames[i];
        r.Sync(f.bodies);
        if (!f.followCube) continue;
        r.SetPose(cube, f.cubePosition, f.cubeRotation);
        r.SetVelocity(cube, f.cubeVelocity);
    }
    return seconds;
}

void BM_FrameDuringThrow(benchmark::State& state) {
    using Type = platform::Input::EventType;
    Rounds rounds;
    std::string label;
    std::vector<ThrowFrame> frames(kFramesPerThrow);
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<bench::SideBySide>(int(state.range(0)));
        const platform::BodyId cube = bench::GameBench::ThrowingBody();
        platform::PhysicsWorld& w = s->game.scene->Physics();
        state.ResumeTiming();

        double game = 0.0;
        bool following = cube != 0;
        for (int i = 0; i < kFramesPerThrow; ++i) {
            if (i == 0) s->game.Pointer(Type::Press, 0.0f, 3.0f);
            if (i == 2) s->game.Pointer(Type::Move, 0.6f, 3.0f);
            if (i == kReleaseFrame) s->game.Pointer(Type::Release, 0.6f, 3.0f);
            game += Seconds([&] { s->game.Frames(1); });
            ThrowFrame& f = frames[size_t(i)];
            f.bodies = platform::ReferenceWorld::Record(w);
            if (following) {
                f.cubePosition = w.Position(cube);
                f.cubeRotation = w.Rotation(cube);
                f.cubeVelocity = w.Velocity(cube);
                following = i <= kReleaseFrame || f.cubeVelocity.z > kFlyingSpeed;
            }
            f.followCube = following;
        }
        rounds.game.push_back(game);
        rounds.bullet.push_back(ReplayThrow(s->bullet, cube, frames));
        state.SetIterationTime(game);

        state.PauseTiming();
        label = s->game.Label();
        s.reset();
        state.ResumeTiming();
    }
    rounds.Report(state, kFramesPerThrow, label);
}
BENCHMARK(BM_FrameDuringThrow)
    ->Arg(40)
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
