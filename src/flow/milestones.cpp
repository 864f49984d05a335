// New record cubes: after a merge that reaches a new highest number from 128 on, a milestone
// screen is due; from 4096 on each new record is a checkpoint that takes the smallest number
// out of the game.

#include "core/game_controller.h"
#include "core/hud.h"
#include "core/number_format.h"
#include "cubes/cube_controller.h"
#include "cubes/gameplay.h"
#include "platform/services/remote_config.h"

namespace {

constexpr int kFirstMilestonePhase = 7;    // 128
constexpr int kFirstCheckpointPhase = 12;  // 4096
constexpr float kMilestoneWait = 3.0f;     // after the last merge of such a number
constexpr float kCheckpointWait = 0.1f;

// How often a new-cube screen carries a prize: every d-th check of a game.
int PrizeDivisor(double cooldownMinutes) {
    if (cooldownMinutes == 0.0) return 6;
    if (cooldownMinutes == 1.0) return 3;
    if (cooldownMinutes == 2.0) return 1;
    return 4;
}

void Raise(CubeController& cube, int phase) {
    cube.phase = phase;
    cube.SetNumberTexts(GiveEditedNumberText(phase));
    if (auto* renderer = cube.gameObject().GetComponent<platform::MeshRenderer>())
        renderer->SetSharedMaterial(GameController::Instance->MaterialForPhase(phase));
}

}  // namespace

void Gameplay::CheckForNewCubeScreen(int phase) {
    if (phase >= kFirstCheckpointPhase) {
        willNewCubePanelShow = true;
        timeRemaining = kCheckpointWait;
        tempPhase = phase;
        return;
    }
    if (phase < kFirstMilestonePhase || !ActiveBoard().highestPhaseIsChanging) return;
    // every such merge sets the wait back; the screen shows the highest new number
    timeRemaining = kMilestoneWait;
    if (!willNewCubePanelShow) {
        willNewCubePanelShow = true;
        tempPhase = phase;
    } else if (tempPhase < phase) {
        tempPhase = phase;
    }
}

void Gameplay::CheckForNewCubePanel(int phase) {
    bool& changing = ActiveBoard().highestPhaseIsChanging;
    if (!changing) return;
    Hud* hud = Hud::Current();
    if (phase >= kFirstCheckpointPhase) {
        if (hud) hud->ShowNewCubeScreen(2, phase);
        changing = false;
        return;
    }
    const int d = PrizeDivisor(platform::RemoteConfig::GetDouble("newCubeCooldown"));
    // the counter and the flag move on even when the cooldown keeps the screen shut
    if (hud) hud->ShowNewCubeScreen(popupCounter % d == 0 ? 0 : 1, phase);
    changing = false;
    popupCounter += 1;
}

void GameController::ChangeEliminatedCubes() {
    const int c = scene().Prefs().GetInt("ErasenPhase", -1);
    if (c == -1) return;
    Board board = Gameplay::Instance->ActiveBoard();
    for (CubeController* cube : board.cubes)
        if (cube->gameObject().Exists() && cube->phase == c) Raise(*cube, c + 1);
    if (CubeController* throwing = board.throwingCube;
        throwing && !throwing->isBombCube && !throwing->isColorCube && throwing->phase == c)
        Raise(*throwing, c + 1);
}
