// A merge with its effects must cost no heap allocation once the pools are warm: cubes, labels
// and effects come from the object pool, and tasks and tweens reuse their storage. Every malloc
// of the process is counted while the merge frames run: those of the thread that runs the
// frames, and apart from them those of the engine's own threads (the store's writer, the web
// client's worker, the sound device), which do their work beside the frames.
//
// The music plays on meanwhile, and a frame in which the next track starts sets up that
// track's decoder (SDL_mixer and the Vorbis decoder allocate it afresh on every start). Such a
// frame is counted apart: allocations_per_merge are the merges' own. The sound device's thread
// then decodes the new track with a few allocations of its own, which other_threads_per_merge
// holds (it is 0 in a run where no track starts).

#include <malloc.h>

#include <atomic>

#include <benchmark/benchmark.h>

#include "audio/background_music.h"
#include "bench_scene.h"
#include "cubes/object_pool_manager.h"
#include "platform/scene/tweens.h"

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gFrameAllocations{0};
std::atomic<long> gOtherAllocations{0};
long gTrackStartAllocations = 0;
long gTrackStarts = 0;
thread_local bool tRunsFrames = false;

void Count() {
    if (!gCounting.load(std::memory_order_relaxed)) return;
    (tRunsFrames ? gFrameAllocations : gOtherAllocations).fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

extern "C" void* malloc(size_t n) {
    Count();
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t m) {
    Count();
    return __libc_calloc(n, m);
}
extern "C" void* realloc(void* p, size_t n) {
    Count();
    return __libc_realloc(p, n);
}
extern "C" void free(void* p) {
    __libc_free(p);
}

namespace {

constexpr int kMergeFrames = 150;  // the merge, the launch, the effects and the label's 2 s

// One frame; when the next music track starts in it, its allocations are the track's.
void MusicAwareFrame(bench::GameBench& game) {
    const platform::AudioSource* music =
        BackgroundMusic::Instance ? BackgroundMusic::Instance->Source() : nullptr;
    const bool wasPlaying = music && music->IsPlaying();
    const long before = gFrameAllocations.load();
    game.Frames(1);
    if (!music || wasPlaying || !music->IsPlaying() || !gCounting) return;
    const long spent = gFrameAllocations.exchange(before) - before;
    gTrackStartAllocations += spent;
    ++gTrackStarts;
}

// Two settled phase-3 cubes side by side merge in the first physics step; the merged cube is
// taken off the board afterwards so that every round meets the same board.
void MergeRound(bench::GameBench& game, bool count) {
    Gameplay& gp = *Gameplay::Instance;
    GameController& gc = *GameController::Instance;
    const size_t before = gc.activeCubesList.size();
    gp.SpawnNewCube(3, false, {-0.57f, 0.98f, 9.0f}, glm::vec3(0.0f), false, false, 1.5f);
    gp.SpawnNewCube(3, false, {0.57f, 0.98f, 9.0f}, glm::vec3(0.0f), false, false, 1.5f);
    for (CubeController* c : {gc.activeCubesList[before], gc.activeCubesList[before + 1]})
        c->transform().SetLocalScale(1.15f);
    gCounting = count;
    for (int i = 0; i < kMergeFrames; ++i) MusicAwareFrame(game);
    gCounting = false;
    while (gc.activeCubesList.size() > before) {
        CubeController* merged = gc.activeCubesList.back();
        gc.activeCubesList.pop_back();
        platform::KillTweens(merged->gameObject());
        ObjectPoolManager::ReturnObjectToPool(merged->gameObject());
    }
}

void BM_MergeFramesAllocations(benchmark::State& state) {
    tRunsFrames = true;
    bench::GameBench game(20);
    for (int i = 0; i < 10; ++i) MergeRound(game, false);  // warm the pools and buffers
    gFrameAllocations = 0;
    gOtherAllocations = 0;
    gTrackStartAllocations = 0;
    gTrackStarts = 0;
    long rounds = 0;
    const std::int64_t scoreBefore = GameController::Instance->PlayerScore;
    for (auto _ : state) {
        MergeRound(game, true);
        ++rounds;
    }
    state.counters["allocations_per_merge"] = double(gFrameAllocations.load()) / double(rounds);
    state.counters["other_threads_per_merge"] = double(gOtherAllocations.load()) / double(rounds);
    state.counters["merges"] = double(GameController::Instance->PlayerScore - scoreBefore) / 4.0;
    state.counters["rounds"] = double(rounds);
    state.counters["music_track_starts"] = double(gTrackStarts);
    state.counters["allocations_per_track_start"] =
        gTrackStarts ? double(gTrackStartAllocations) / double(gTrackStarts) : 0.0;
}
BENCHMARK(BM_MergeFramesAllocations)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
