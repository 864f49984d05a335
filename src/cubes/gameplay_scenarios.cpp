/*
 * Lays out a start scenario one step at a time, pausing after each step, and holds
 * isPlacingStartScenario up until the last pause is over, which keeps CanChangeMode refusing a
 * switch.
 */
#include "core/game_controller.h"
#include "core/start_scenarios.h"
#include "cubes/gameplay.h"
#include "platform/log/log.h"

using platform::Task;
using platform::WaitSeconds;

namespace {
constexpr double kLastStepWait = 0.6;
}  // namespace

Task Gameplay::SpawnGameStartCubes(int type) {
    GameController& gc = *GameController::Instance;
    if (type < 0 || type >= int(gc.startScenarios.size())) {
        platform::Log::Error("No start scenario " + std::to_string(type));
        co_return;
    }
    const StartScenario& scenario = gc.startScenarios[size_t(type)];
    gc.isPlacingStartScenario = true;
    for (size_t i = 0; i < scenario.steps.size(); ++i) {
        for (const ScenarioCube& c : scenario.steps[i]) {
            // the board and the mode are read anew for every cube
            const glm::vec3 pos{c.position.x, c.position.y, BoardOffset() + c.position.z};
            SpawnNewCube(c.phase, false, pos, {0.0f, c.turn, 0.0f}, isAlternateMode, true,
                         scenario.settleTime);
        }
        // The last step waits a fixed 0.6 s in place of the interval: three steps wait the
        // interval twice, then 0.6 s. A scenario without steps doesn't wait.
        const bool last = i + 1 == scenario.steps.size();
        co_await WaitSeconds(last ? kLastStepWait : double(scenario.stepInterval));
    }
    gc.isPlacingStartScenario = false;
}
