#include "core/game_controller.h"
#include "core/start_scenarios.h"
#include "cubes/cube_controller.h"
#include "cubes/gameplay.h"
#include "platform/log/log.h"

using platform::Task;
using platform::WaitSeconds;

namespace {
constexpr double kLastStepWait = 0.6;
// The last cubes of a tall layout are still falling when the throw is freed; they are down
// well within this.
constexpr double kLandingWaitCap = 2.0;
constexpr float kLandedSpeed = 0.1f;  // m/s

bool AllLanded(const std::vector<CubeHandle>& cubes) {
    for (const CubeHandle& c : cubes)
        if (c.Alive() && glm::length(c.cube->Body().Velocity()) > kLandedSpeed) return false;
    return true;
}
}  // namespace

Task Gameplay::SpawnGameStartCubes(int type) {
    GameController& gc = *GameController::Instance;
    if (type < 0 || type >= int(gc.startScenarios.size())) {
        platform::Log::Error("No start scenario " + std::to_string(type));
        co_return;
    }
    const StartScenario& scenario = gc.startScenarios[size_t(type)];
    gc.isPlacingStartScenario = true;
    startScenarioDropping = true;
    // The layout belongs to the board it began on, whatever happens to the offset meanwhile.
    const float offset = BoardOffset();
    const bool altMode = isAlternateMode;
    std::vector<CubeHandle> placed;
    for (size_t i = 0; i < scenario.steps.size(); ++i) {
        for (const ScenarioCube& c : scenario.steps[i]) {
            const glm::vec3 pos{c.position.x, c.position.y, offset + c.position.z};
            placed.emplace_back(&SpawnNewCube(c.phase, false, pos, {0.0f, c.turn, 0.0f}, altMode,
                                              true, scenario.settleTime));
        }
        const bool last = i + 1 == scenario.steps.size();
        co_await WaitSeconds(last ? kLastStepWait : double(scenario.stepInterval));
    }
    gc.isPlacingStartScenario = false;

    // Until the last cubes are down, a save would store them in mid-air.
    const double giveUpAt = scene().time.time + kLandingWaitCap;
    while (!AllLanded(placed) && scene().time.time < giveUpAt) co_await platform::NextFrame();
    startScenarioDropping = false;
    startScenarioTask = 0;
}

void Gameplay::PlaceStartScenario(platform::Component& owner, int type) {
    StopStartScenario();
    startScenarioTask = owner.StartCoroutine(SpawnGameStartCubes(type));
}

void Gameplay::StopStartScenario() {
    if (startScenarioTask != 0) StopCoroutine(startScenarioTask);
    startScenarioTask = 0;
    startScenarioDropping = false;
    if (GameController::Instance) GameController::Instance->isPlacingStartScenario = false;
}
