#pragma once

// Shared set-up for the frame benchmarks: the real game scene with cubes resting on the board.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/game_controller.h"
#include "cubes/cube_controller.h"
#include "cubes/gameplay.h"
#include "cubes/pointer_point.h"
#include "platform/log/log.h"
#include "platform/physics/reference_world.h"
#include "platform/random/random.h"
#include "platform/scene/camera.h"
#include "platform/scene/physics_components.h"
#include "scene/game_scene.h"

namespace bench {

constexpr float kFrame = platform::kFrameSeconds;

struct GameBench {
    std::unique_ptr<platform::Scene> scene;
    std::string dir;

    /// The board holds exactly `restingCubes` cubes, all asleep (none fell off the board).
    explicit GameBench(int restingCubes) {
        platform::Log::SetEcho(false);
        platform::Random::Seed(42);
        dir =
            (std::filesystem::temp_directory_path() / ("cube-bench-" + std::to_string(::getpid())))
                .string();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        auto prefs = std::make_unique<platform::PreferenceStore>(dir + "/prefs.sqlite");
        // A stored board, even an empty one, means no start scenario drops cubes of its own.
        prefs->SetString("ActiveCubesList", "");
        scene = std::make_unique<platform::Scene>(std::move(prefs));
        scene->screen.width = 1080;
        scene->screen.height = 1920;
        GameSceneOptions options;
        options.start = GameSceneOptions::Start::AtOnce;
        options.onlineService = false;  // as the game's tests: no requests in the measured frames
        BuildGameScene(*scene, options);
        Frames(5);
        PlaceRestingCubes(restingCubes);
        Settle();
        platform::Log::TakeRecent();
    }
    ~GameBench() {
        scene.reset();
        std::filesystem::remove_all(dir);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene->Frame(kFrame);
    }

    // A grid of four columns, rows 1.25 m apart from z 5.5 on, stacked in layers; every cube has
    // its own phase so that none of them merge.
    void PlaceRestingCubes(int count) {
        for (int i = 0; i < count; ++i) {
            const int column = i % 4, row = (i / 4) % 7, layer = i / 28;
            const glm::vec3 pos{-1.85f + 1.23f * float(column), 0.98f + 1.16f * float(layer),
                                5.5f + 1.25f * float(row)};
            Gameplay::Instance->SpawnNewCube(20 + i, false, pos, glm::vec3(0.0f), false, false,
                                             1.5f);
        }
    }

    /// Runs frames until every dynamic body sleeps (at most a minute of game time).
    void Settle() {
        for (int i = 0; i < 3600 && AwakeBodies() > 0; i += 60) Frames(60);
    }

    int AwakeBodies() const {
        platform::PhysicsWorld& w = scene->Physics();
        int awake = 0;
        for (platform::BodyId id : w.BodiesInSimulation())
            if (w.Kind(id) == platform::BodyKind::Dynamic && !w.IsSleeping(id)) ++awake;
        return awake;
    }

    std::string Label() const {
        return std::to_string(GameController::Instance->activeCubesList.size()) + " cubes, " +
               std::to_string(AwakeBodies()) + " awake";
    }

    /// The body of the cube waiting to be thrown, 0 while there is none.
    static platform::BodyId ThrowingBody() {
        const Gameplay* gp = Gameplay::Instance;
        if (!gp || !gp->currentCube) return 0;
        const auto* collider = gp->currentCube->gameObject().GetComponent<platform::BoxCollider>();
        return collider ? collider->Body() : 0;
    }

    void Pointer(platform::Input::EventType type, float x, float y) {
        scene->input.Queue(type, PointerScreenPoint(*scene, x, y));
    }
};

// The game on a resting board and its Bullet-only copy, resting too.
struct SideBySide {
    explicit SideBySide(int restingCubes) : game(restingCubes) {
        bullet.Sync(game.scene->Physics());
        // The copy starts awake: it rests until it sleeps as the game's bodies do.
        for (int i = 0; i < 3600 && bullet.SleepingCount() < Sleeping(); ++i) bullet.Frame(kFrame);
    }

    size_t Sleeping() const {
        platform::PhysicsWorld& w = game.scene->Physics();
        size_t n = 0;
        for (platform::BodyId id : w.BodiesInSimulation()) n += w.IsSleeping(id) ? 1 : 0;
        return n;
    }

    GameBench game;
    platform::ReferenceWorld bullet;
};

}  // namespace bench
