#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_controller.h"
#include "core/number_format.h"
#include "cubes/cube_controller.h"
#include "cubes/gameplay.h"
#include "cubes/object_pool_manager.h"
#include "cubes/pointer_point.h"
#include "platform/random/random.h"
#include "platform/scene/camera.h"
#include "platform/services/remote_config.h"
#include "scene/game_scene.h"
#include "support/scene_test_support.h"

/// The real game scene on a fresh platform::Scene: its own store (in memory unless a test
/// hands one over), a seeded random generator, 60 Hz frames and a pointer aimed in world units
/// on the plane 11 m in front of the camera, where the throwing input reads it.
class GameSceneFixture : public testing::Test {
  protected:
    using Type = platform::Input::EventType;

    GameSceneFixture() {
        platform::Log::SetEcho(false);
        platform::Log::TakeRecent();
    }
    ~GameSceneFixture() override {
        scene.reset();
        // a test's own configuration transport must not answer the next test's fetch
        platform::RemoteConfig::SetTransport(nullptr);
    }

    /// Builds the scene; the game loads in the first frame. Tests that need a stored game
    /// fill `store` first.
    void SetUp() override { Build(); }

    void Build(std::unique_ptr<platform::PreferenceStore> store = nullptr) {
        scene.reset();  // one scene at a time: the old one goes before the new one is current
        platform::Random::Seed(seed);
        if (!store) {
            store = std::make_unique<platform::PreferenceStore>(":memory:");
            // A stored empty board: the game starts without a start scenario dropping in, so
            // a test has the board to itself. Tests of the scenarios clear this.
            if (startOnEmptyBoard) store->SetString("ActiveCubesList", "");
        }
        scene = std::make_unique<platform::Scene>(std::move(store));
        scene->screen.width = 1080;
        scene->screen.height = 1920;
        scene->screen.dpi = 420.0f;
        GameSceneOptions options;
        options.start = start;
        options.saveDir = saveDir;
        options.onlineService = onlineService;
        BuildGameScene(*scene, options);
        camera = scene->mainCamera;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene->Frame(platform::kTestFrame);
    }
    void Seconds(double s) { Frames(platform::FramesIn(s)); }
    double Now() const { return scene->time.time; }

    /// Runs frames until `done` holds or `maxSeconds` pass; true when it held.
    template <class F>
    bool RunUntil(F done, double maxSeconds) {
        for (int i = 0; i < platform::FramesIn(maxSeconds); ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }

    /// The screen point that shows world (x, y) at the pointer's depth.
    glm::vec2 ScreenAt(float x, float y) const {
        const glm::vec3 s =
            camera->WorldToScreenPoint(camera->WorldPointAtDepth(x, y, kPointerDepth));
        return {s.x, s.y};
    }
    /// Where the game reads a screen point, in world units.
    glm::vec3 WorldAt(glm::vec2 screen) const {
        return camera->ScreenToWorldPoint({screen.x, screen.y, kPointerDepth});
    }
    /// Queues one pointer event at world (x, y) and runs the frame that reads it.
    void Pointer(Type type, float x, float y) { PointerAtScreen(type, ScreenAt(x, y)); }
    void PointerAtScreen(Type type, glm::vec2 screen) {
        scene->input.Queue(type, screen);
        Frames(1);
    }
    void Press(float x, float y) { Pointer(Type::Press, x, y); }
    void Move(float x, float y) { Pointer(Type::Move, x, y); }
    void Release(float x, float y) { Pointer(Type::Release, x, y); }

    Gameplay& gameplay() const { return *Gameplay::Instance; }
    GameController& controller() const { return *GameController::Instance; }
    CubeController* Throwing() const { return Gameplay::Instance->currentCube; }

    /// Every cube that is in play (active in the scene).
    std::vector<CubeController*> ActiveCubes() const {
        std::vector<CubeController*> out;
        for (const auto& o : scene->Objects())
            if (o->ActiveInHierarchy())
                if (auto* c = o->GetComponent<CubeController>()) out.push_back(c);
        return out;
    }
    std::vector<CubeController*> ActiveCubesOfPhase(int phase) const {
        std::vector<CubeController*> out;
        for (CubeController* c : ActiveCubes())
            if (c->phase == phase) out.push_back(c);
        return out;
    }
    std::vector<platform::GameObject*> ActiveObjectsNamed(const std::string& name) const {
        std::vector<platform::GameObject*> out;
        for (const auto& o : scene->Objects())
            if (o->ActiveInHierarchy() && o->name == name) out.push_back(o.get());
        return out;
    }

    /// A cube lying on the main board, as a restored save places it: tagged "Onboard" at
    /// once, growing from nothing to full size.
    CubeController& PlaceBoardCube(int phase, glm::vec3 position) {
        return gameplay().SpawnNewCube(phase, false, position, glm::vec3(0.0f), false, false, 1.5f);
    }

    /// Makes the throwing cube a cube of `phase` without replacing it.
    void SetThrowingPhase(int phase) {
        Throwing()->phase = phase;
        Throwing()->SetNumberTexts(GiveEditedNumberText(phase));
    }

    /// Picks up the throwing cube and lets it go straight away at world (x, 3).
    void ThrowFrom(float x = 0.0f) {
        Press(x, 3.0f);
        Release(x, 3.0f);
    }

    static float Scale(const CubeController& c) {
        return c.gameObject().transform().LocalScale().x;
    }
    static glm::vec3 Position(const CubeController& c) {
        return c.gameObject().transform().Position();
    }

    unsigned long long seed = 1;
    bool startOnEmptyBoard = true;
    /// The game's own tests start it in the first frame, without the loading screen.
    GameSceneOptions::Start start = GameSceneOptions::Start::AtOnce;
    /// The player's data directory the scene keeps its remote configuration in; none by default.
    std::string saveDir;
    /// Talks to the service named in saveDir's services.json (tests that start a server).
    bool onlineService = false;
    std::unique_ptr<platform::Scene> scene;
    platform::Camera* camera = nullptr;
};
