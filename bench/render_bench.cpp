// The cost of drawing a busy moment of play against an empty frame on the same GL path, at
// 540x960 in an offscreen window. The busy moment is the real game scene caught once and then
// drawn again and again: 30 cubes on the board, a thrown cube with its trail, a merge with its
// burst and floating score, the HUD and the banner. The empty frame is the same size, cleared,
// resolved and copied to the window and swapped exactly as the busy one, with nothing in it.
// Each iteration is a round of each, alternating, and ends by waiting for the driver, so the
// time counts all the work the frames gave it. Reported per frame, medians over the rounds:
//   busy_ms, empty_ms   the busy moment, the empty frame
//   ratio               busy / empty, the median of the rounds' ratios
// for each quality tier, and for the full tier with one of its costs taken away (to see what
// each costs). BM_PassTimes times each pass of the busy moment in the waiting mode (the
// driver is finished after every pass, so the passes add up to a little more than a frame).
//
// SDL_VIDEODRIVER defaults to offscreen; set LP_NUM_THREADS to try llvmpipe's thread count,
// RENDER_BENCH_PNG=PREFIX to see the busy moment as each variant draws it (PREFIX-0.png...).

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_scene.h"
#include "bench_timing.h"
#include "cubes/cube_controller.h"
#include "cubes/gameplay.h"
#include "platform/ads/test_ad_network.h"
#include "platform/render/renderer.h"
#include "platform/scene/frame_builder.h"
#include "platform/window/window.h"
#include "ui/interface_canvas.h"

namespace {

using bench::Median;
using bench::Seconds;

constexpr int kWidth = 540, kHeight = 960;
constexpr int kFramesPerRound = 30;
constexpr int kRounds = 15;
constexpr int kRestingCubes = 28;  // and the two that merge: 30

// The busy moment: the game played up to the frame where a merge bursts while a thrown
// cube flies with its trail.
platform::RenderFrame CatchBusyMoment() {
    using Type = platform::Input::EventType;
    bench::GameBench game(kRestingCubes);
    platform::Scene& scene = *game.scene;
    scene.screen.width = kWidth;
    scene.screen.height = kHeight;
    // Two 4s on top of the front row merge while the thrown cube flies.
    Gameplay& gameplay = *Gameplay::Instance;
    CubeController* first =
        &gameplay.SpawnNewCube(2, false, {-1.85f, 2.2f, 5.5f}, glm::vec3(0.0f), false, false, 0.1f);
    CubeController* second =
        &gameplay.SpawnNewCube(2, false, {-0.62f, 2.2f, 5.5f}, glm::vec3(0.0f), false, false, 0.1f);
    // The HUD of play as it is now: the 2M the bench board holds opens its new-cube screen a
    // moment later, which is not what the moment is about.
    std::vector<platform::UiDraw> hud;
    if (InterfaceCanvas* ui = InterfaceCanvas::Instance) {
        ui->canvas.Layout(kWidth, kHeight);
        ui->canvas.AppendDraws(hud, kWidth, kHeight);
    }
    if (auto* ads = platform::ads::TestAdNetwork::Instance) ads->AppendDraws(hud, kWidth, kHeight);
    platform::RenderFrame frame, best;
    for (int i = 0; i < 240; ++i) {
        if (i == 20) game.Pointer(Type::Press, 0.0f, 3.0f);
        if (i == 22) game.Pointer(Type::Move, 0.6f, 3.0f);
        if (i == 28) game.Pointer(Type::Release, 0.6f, 3.0f);
        if (i == 34) gameplay.MergeCubes(21, first, second, first->transform().Position(), false);
        game.Frames(1);
        platform::BuildRenderFrame(scene, frame);
        const bool better = frame.particles.size() > best.particles.size() ||
                            (frame.particles.size() == best.particles.size() &&
                             frame.trails.size() > best.trails.size());
        if (!frame.trails.empty() && better) best = frame;
    }
    if (best.boxes.empty()) best = frame;
    best.ui = std::move(hud);
    best.clearColor = {0.12f, 0.16f, 0.27f, 1.0f};
    best.backdrop = platform::BackdropFor(glm::vec3(best.clearColor));
    return best;
}

// One offscreen window, its renderer and the two frames, made once for every benchmark.
struct Stage {
    std::unique_ptr<platform::Window> window;
    platform::Renderer renderer;
    platform::RenderFrame busy, busyMoved, empty;

    Stage() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        busy = CatchBusyMoment();
        busyMoved = busy;
        for (platform::BoxDraw& box : busyMoved.boxes)
            if (box.castShadow) box.model[3].x += 0.001f;
        empty.clearColor = busy.clearColor;
        window = platform::Window::Open("render bench", kWidth, kHeight);
        if (!window || !renderer.Init()) {
            window.reset();
            return;
        }
        const glm::ivec2 drawable = window->DrawableSize();
        renderer.Resize(drawable.x, drawable.y);
    }

    static Stage& Get() {
        static Stage* stage = new Stage;  // lives to the end: GL objects need the context
        return *stage;
    }

    // Seconds per frame over a round, the driver's work included; every other frame is `other`
    // when given.
    double Round(const platform::RenderFrame& frame, const platform::RenderFrame* other = nullptr) {
        renderer.WaitUntilDrawn();
        return Seconds([&] {
                   for (int i = 0; i < kFramesPerRound; ++i) {
                       renderer.Draw(other && i % 2 ? *other : frame);
                       window->SwapBuffers();
                   }
                   renderer.WaitUntilDrawn();
               }) /
               kFramesPerRound;
    }

    std::string Label() const {
        return std::to_string(busy.boxes.size()) + " boxes, " +
               std::to_string(busy.particles.size()) + " particles, " +
               std::to_string(busy.trails.size()) + " trails, " + std::to_string(busy.ui.size()) +
               " UI items; " + renderer.DriverName();
    }
};

// A tier as it is, the software tier with one of the full tier's costs added back, or the
// full tier with its shadow map or its gloss taken away. (The
// full tier's anisotropic filtering is not measured on a software driver: the renderer keeps
// it off there, see SetQuality.)
enum Variant {
    kFull,
    kSoftware,
    kSoftwareWithMsaa,
    kSoftwareWithHighlights,
    kFullWithoutShadowMap,
    kFullWithoutGloss
};

platform::RenderQuality QualityOf(Variant variant) {
    using platform::QualityTier;
    platform::RenderQuality q = platform::RenderQuality::Of(
        variant == kFull || variant >= kFullWithoutShadowMap ? QualityTier::Full
                                                             : QualityTier::Software);
    const platform::RenderQuality full = platform::RenderQuality::Of(QualityTier::Full);
    if (variant == kSoftwareWithMsaa) q.msaaSamples = full.msaaSamples;
    if (variant == kSoftwareWithHighlights) q.boxHighlights = full.boxHighlights;
    if (variant == kFullWithoutShadowMap) q.shadowMapSize = 0;
    if (variant == kFullWithoutGloss) q.glossyBoxes = false;
    return q;
}

const char* NameOf(Variant variant) {
    switch (variant) {
        case kFull:
            return "full";
        case kSoftware:
            return "software";
        case kSoftwareWithMsaa:
            return "software with 4x MSAA";
        case kSoftwareWithHighlights:
            return "software with highlights";
        case kFullWithoutShadowMap:
            return "full without the shadow map";
        case kFullWithoutGloss:
            return "full without gloss";
    }
    return "?";
}

// The stage drawing at the benchmark's variant, warmed up (textures, shaders); null, and the
// benchmark skipped, without a GL window.
Stage* StageAt(benchmark::State& state, Variant variant) {
    Stage& stage = Stage::Get();
    if (!stage.window) {
        state.SkipWithError("no offscreen GL 3.3 window");
        return nullptr;
    }
    stage.renderer.SetQuality(QualityOf(variant));
    stage.Round(stage.busy, &stage.busyMoved);
    return &stage;
}

void BM_BusyAgainstEmpty(benchmark::State& state) {
    const Variant variant = Variant(state.range(0));
    Stage* at = StageAt(state, variant);
    if (!at) return;
    Stage& stage = *at;
    stage.Round(stage.empty);
    std::vector<double> busy, empty, ratios;
    for (auto _ : state) {
        const double b = stage.Round(stage.busy, &stage.busyMoved);
        const double e = stage.Round(stage.empty);
        busy.push_back(b * 1e3);
        empty.push_back(e * 1e3);
        ratios.push_back(b / e);
        state.SetIterationTime(b + e);
    }
    if (const char* prefix = std::getenv("RENDER_BENCH_PNG")) {  // to look at each variant
        stage.renderer.Draw(stage.busy);
        stage.renderer.SavePng(std::string(prefix) + "-" + std::to_string(variant) + ".png");
    }
    state.counters["busy_ms"] = Median(busy);
    state.counters["empty_ms"] = Median(empty);
    state.counters["busy_max_ms"] = *std::max_element(busy.begin(), busy.end());
    state.counters["ratio"] = Median(ratios);
    state.SetLabel(std::string(NameOf(variant)) + "; " + stage.Label());
}
BENCHMARK(BM_BusyAgainstEmpty)
    ->DenseRange(kFull, kFullWithoutGloss)
    ->UseManualTime()
    ->Iterations(kRounds)
    ->Unit(benchmark::kMillisecond);

void BM_PassTimes(benchmark::State& state) {
    const Variant variant = Variant(state.range(0));
    Stage* at = StageAt(state, variant);
    if (!at) return;
    Stage& stage = *at;
    stage.renderer.SetPassTiming(platform::PassTiming::Waiting);
    stage.renderer.TakePassTimes();
    for (auto _ : state) stage.Round(stage.busy, &stage.busyMoved);
    const platform::PassTimes times = stage.renderer.TakePassTimes();
    stage.renderer.SetPassTiming(platform::PassTiming::Off);
    for (int i = 0; i < platform::kRenderPassCount; ++i)
        state.counters[platform::PassName(platform::RenderPass(i))] = times.ms[size_t(i)];
    state.counters["total"] = times.TotalMs();
    state.SetLabel(NameOf(variant));
}
BENCHMARK(BM_PassTimes)->Arg(kFull)->Arg(kSoftware)->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
