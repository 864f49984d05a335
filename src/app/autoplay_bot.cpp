#include "app/autoplay_bot.h"

#include <cstdio>

#include "app/pointer_routing.h"
#include "app/termination.h"
#include "core/game_controller.h"
#include "core/number_format.h"
#include "cubes/cube_controller.h"
#include "cubes/gameplay.h"
#include "cubes/pointer_point.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "platform/scene/camera.h"

namespace {
constexpr float kFrame = platform::kFrameSeconds;
constexpr float kAimY = 3.0f;  // where the finger goes down, well inside the throwing area
}  // namespace

// A signal ends the game at once: the frames stop and the throws with them.
void AutoplayBot::Frames(int n) {
    for (int i = 0; i < n && !TerminationRequested(); ++i) scene_.Frame(kFrame);
}

void AutoplayBot::PointerAt(platform::Input::EventType type, float worldX, float worldY) {
    if (!scene_.mainCamera) return;
    RoutePointer(scene_, type, PointerScreenPoint(scene_, worldX, worldY));
}

bool AutoplayBot::WaitForThrowingCube(double maxSeconds) {
    for (double t = 0; t < maxSeconds; t += kFrame) {
        const Gameplay* gp = Gameplay::Instance;
        const CubeController* cube =
            gp ? (gp->isAlternateMode ? gp->altModeCurrentCube : gp->currentCube) : nullptr;
        if (cube && !gp->isGameOver) return true;
        Frames(1);
    }
    return false;
}

nlohmann::json AutoplayBot::Play(int throws, std::ostream* progress) {
    using Type = platform::Input::EventType;
    Frames(10);
    int thrown = 0;
    for (; thrown < throws && !TerminationRequested(); ++thrown) {
        if (!WaitForThrowingCube(15.0)) {
            platform::Log::Warning("Autoplay: no throwing cube appeared; stopping");
            break;
        }
        Frames(20);  // let the new cube grow in
        const Gameplay& gp = *Gameplay::Instance;
        const CubeController* cube = gp.isAlternateMode ? gp.altModeCurrentCube : gp.currentCube;
        if (!cube) continue;
        const int phase = cube->phase;
        const float targetX = platform::Random::Range(-1.9f, 1.9f);
        const float fingerDx = (targetX - cube->transform().Position().x) / 1.7f;
        PointerAt(Type::Press, 0.0f, kAimY);
        Frames(2);
        for (int step = 1; step <= 8; ++step) {
            PointerAt(Type::Move, fingerDx * float(step) / 8.0f, kAimY);
            Frames(1);
        }
        Frames(8);
        PointerAt(Type::Release, fingerDx, kAimY);
        Frames(60);
        if (progress && GameController::Instance) {
            char line[160];
            std::snprintf(line, sizeof line,
                          "Throw %d: a %s to x %+.2f; score %lld, %zu on the board\n", thrown + 1,
                          GiveEditedNumberText(phase).c_str(), targetX,
                          static_cast<long long>(GameController::Instance->PlayerScore),
                          GameController::Instance->activeCubesList.size());
            *progress << line;
        }
    }
    Frames(90);
    const GameController* gc = GameController::Instance;
    const Gameplay* gp = Gameplay::Instance;
    return {{"throws", thrown},
            {"score", gc ? gc->PlayerScore : 0},
            {"bestScore", gc ? gc->PlayerBestScore : 0},
            {"highestPhase", gp ? gp->currentPhase : 0},
            {"cubesOnBoard", gc ? gc->activeCubesList.size() : 0},
            {"gameOvers", gc ? gc->gameOverCount : 0},
            {"seconds", scene_.time.unscaledTime}};
}
