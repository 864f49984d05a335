// Cost of one 60 Hz frame of game logic and physics with cubes resting on the board, and
// while a cube is thrown among them.

#include <benchmark/benchmark.h>

#include "bench_scene.h"
#include "cubes/object_pool_manager.h"

namespace {

void BM_FrameWithRestingCubes(benchmark::State& state) {
    bench::GameBench game(int(state.range(0)));
    for (auto _ : state) game.scene->Frame(bench::kFrame);
    state.SetLabel(std::to_string(GameController::Instance->activeCubesList.size()) + " cubes");
}
BENCHMARK(BM_FrameWithRestingCubes)->Arg(40)->Arg(100)->Unit(benchmark::kMicrosecond);

// One iteration is one whole throw: press, drag, release and 60 frames of flight; the thrown
// cube is taken off the board again (untimed) so that every throw meets the same board.
void BM_FrameDuringThrow(benchmark::State& state) {
    using Type = platform::Input::EventType;
    bench::GameBench game(int(state.range(0)));
    constexpr int kFramesPerThrow = 75;
    for (auto _ : state) {
        game.Pointer(Type::Press, 0.0f, 3.0f);
        game.Frames(2);
        game.Pointer(Type::Move, 0.6f, 3.0f);
        game.Frames(10);
        game.Pointer(Type::Release, 0.6f, 3.0f);
        game.Frames(kFramesPerThrow - 12);
        state.PauseTiming();
        GameController& gc = *GameController::Instance;
        while (gc.activeCubesList.size() > size_t(state.range(0))) {
            CubeController* thrown = gc.activeCubesList.back();
            gc.activeCubesList.pop_back();
            ObjectPoolManager::ReturnObjectToPool(thrown->gameObject());
        }
        state.ResumeTiming();
    }
    // frames per second of the timed part; one frame costs its inverse
    state.SetItemsProcessed(state.iterations() * kFramesPerThrow);
}
BENCHMARK(BM_FrameDuringThrow)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
