// The cost of one 60 Hz frame of the game (its logic, the engine layer and physics) against the
// same world built straight on Bullet (platform::ReferenceWorld): with cubes resting on the
// board, and while a cube is thrown among them. Each iteration runs a round of the game and
// then the same round on Bullet alone, twice: once with Bullet's defaults, once with its forced
// bounds update off as the engine runs it. Reported per frame, medians over the rounds:
//   game_us          the game's frame
//   bullet_us        Bullet alone, its defaults
//   bullet_nofb_us   Bullet alone, no forced bounds update
//   ratio, ratio_nofb   game ÷ Bullet alone, the median of the rounds' ratios
// and, for the headless runner, how many times faster than real time the game plays.

#include <algorithm>
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_scene.h"
#include "cubes/object_pool_manager.h"
#include "platform/physics/reference_world.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

template <class F>
double Seconds(F&& run) {
    const auto start = Clock::now();
    run();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The game and its two Bullet-only copies, and the rounds' times.
struct SideBySide {
    explicit SideBySide(int restingCubes) : game(restingCubes) {
        for (platform::ReferenceWorld* r : {&bullet, &bulletNoForcedBounds}) {
            r->Sync(game.scene->Physics());
            // The copies start awake: they rest until they sleep as the game's bodies do.
            for (int i = 0; i < 3600 && r->SleepingCount() < Sleeping(); ++i)
                r->Frame(bench::kFrame);
        }
    }

    size_t Sleeping() const {
        platform::PhysicsWorld& w = game.scene->Physics();
        size_t n = 0;
        for (platform::BodyId id : w.BodiesInSimulation()) n += w.IsSleeping(id) ? 1 : 0;
        return n;
    }

    void Report(benchmark::State& state, int framesPerRound) {
        const double perFrame = 1e6 / framesPerRound;
        std::vector<double> ratios, ratiosNoForced;
        for (size_t i = 0; i < gameTimes.size(); ++i) {
            ratios.push_back(gameTimes[i] / bulletTimes[i]);
            ratiosNoForced.push_back(gameTimes[i] / bulletNoForcedTimes[i]);
        }
        state.counters["game_us"] = Median(gameTimes) * perFrame;
        state.counters["bullet_us"] = Median(bulletTimes) * perFrame;
        state.counters["bullet_nofb_us"] = Median(bulletNoForcedTimes) * perFrame;
        state.counters["ratio"] = Median(ratios);
        state.counters["ratio_nofb"] = Median(ratiosNoForced);
        state.SetLabel(game.Label());
    }

    bench::GameBench game;
    platform::ReferenceWorld bullet{true};
    platform::ReferenceWorld bulletNoForcedBounds{false};
    std::vector<double> gameTimes, bulletTimes, bulletNoForcedTimes;
};

constexpr int kRestingRound = 60;

void BM_FrameWithRestingCubes(benchmark::State& state) {
    SideBySide s(int(state.range(0)));
    for (auto _ : state) {
        const double game = Seconds([&] { s.game.Frames(kRestingRound); });
        s.gameTimes.push_back(game);
        s.bulletTimes.push_back(Seconds([&] {
            for (int i = 0; i < kRestingRound; ++i) s.bullet.Frame(bench::kFrame);
        }));
        s.bulletNoForcedTimes.push_back(Seconds([&] {
            for (int i = 0; i < kRestingRound; ++i) s.bulletNoForcedBounds.Frame(bench::kFrame);
        }));
        state.SetIterationTime(game);
    }
    s.Report(state, kRestingRound);
}
BENCHMARK(BM_FrameWithRestingCubes)
    ->Arg(40)
    ->Arg(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A throw as the player makes it: press, drag, release after 12 frames, then the flight into
// the resting cubes. The Bullet-only copies are put in step with the board first (the cube
// thrown last round leaves, the new throwing cube joins) and replay what code did to the
// throwing cube up to the release: its moves while dragged and its launch speed.
constexpr int kFramesPerThrow = 75;
constexpr int kReleaseFrame = 12;

struct Pose {
    glm::vec3 position, velocity;
    glm::quat rotation;
};

void ReplayThrow(platform::ReferenceWorld& r, platform::BodyId cube,
                 const std::vector<Pose>& poses) {
    for (int i = 0; i < kFramesPerThrow; ++i) {
        r.Frame(bench::kFrame);
        if (size_t(i) >= poses.size()) continue;
        r.SetPose(cube, poses[size_t(i)].position, poses[size_t(i)].rotation);
        if (i == kReleaseFrame) r.SetVelocity(cube, poses[size_t(i)].velocity);
    }
}

void BM_FrameDuringThrow(benchmark::State& state) {
    using Type = platform::Input::EventType;
    const size_t resting = size_t(state.range(0));
    SideBySide s{int(resting)};
    std::vector<Pose> poses;
    poses.reserve(kReleaseFrame + 1);
    for (auto _ : state) {
        state.PauseTiming();
        s.bullet.Sync(s.game.scene->Physics());
        s.bulletNoForcedBounds.Sync(s.game.scene->Physics());
        const platform::BodyId cube = bench::GameBench::ThrowingBody();
        platform::PhysicsWorld& w = s.game.scene->Physics();
        poses.clear();
        state.ResumeTiming();

        double game = 0.0;
        for (int i = 0; i < kFramesPerThrow; ++i) {
            if (i == 0) s.game.Pointer(Type::Press, 0.0f, 3.0f);
            if (i == 2) s.game.Pointer(Type::Move, 0.6f, 3.0f);
            if (i == kReleaseFrame) s.game.Pointer(Type::Release, 0.6f, 3.0f);
            game += Seconds([&] { s.game.Frames(1); });
            if (i <= kReleaseFrame && cube)
                poses.push_back({w.Position(cube), w.Velocity(cube), w.Rotation(cube)});
        }
        s.gameTimes.push_back(game);
        s.bulletTimes.push_back(Seconds([&] { ReplayThrow(s.bullet, cube, poses); }));
        s.bulletNoForcedTimes.push_back(
            Seconds([&] { ReplayThrow(s.bulletNoForcedBounds, cube, poses); }));
        state.SetIterationTime(game);

        state.PauseTiming();
        GameController& gc = *GameController::Instance;
        while (gc.activeCubesList.size() > resting) {
            CubeController* thrown = gc.activeCubesList.back();
            gc.activeCubesList.pop_back();
            ObjectPoolManager::ReturnObjectToPool(thrown->gameObject());
        }
        state.ResumeTiming();
    }
    s.Report(state, kFramesPerThrow);
}
BENCHMARK(BM_FrameDuringThrow)->Arg(40)->UseManualTime()->Unit(benchmark::kMillisecond);

// What `advance` does in the headless runner, on a resting board: x_real_time is how many
// seconds of play pass per second.
void BM_HeadlessAdvance(benchmark::State& state) {
    bench::GameBench game(int(state.range(0)));
    for (auto _ : state) game.Frames(60);
    state.counters["x_real_time"] = benchmark::Counter(
        double(state.iterations()) * 60.0 * bench::kFrame, benchmark::Counter::kIsRate);
    state.SetLabel(game.Label());
}
BENCHMARK(BM_HeadlessAdvance)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
