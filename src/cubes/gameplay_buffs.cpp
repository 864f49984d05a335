// Buff cubes on Gameplay: taking one as the throwing cube, and what a color cube or a bomb does
// to the cube it touches.

#include "core/game_controller.h"
#include "core/number_format.h"
#include "cubes/cube_controller.h"
#include "cubes/gameplay.h"
#include "cubes/object_pool_manager.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "platform/scene/tweens.h"

using platform::Ease;
using platform::GameObject;

namespace {
constexpr float kBuffSpotRise = 0.08f;  // 1.68 on the main board
constexpr float kBuffScale = 0.596f;
constexpr float kGrowSeconds = 0.4f;
}  // namespace

void Gameplay::SpawnBuffCube(bool isAltMode, bool isBomb) {
    Board board = BoardOf(isAltMode);
    // a little higher than a numbered cube's spot: the buff cube is smaller
    const glm::vec3 at =
        ThrowingSpot(board, lastCubeThrownPos) + glm::vec3(0.0f, kBuffSpotRise, 0.0f);
    GameObject& obj =
        ObjectPoolManager::SpawnObject(isBomb ? board.bombCubeTemplate : board.colorCubeTemplate,
                                       at, glm::quat(1, 0, 0, 0), PoolType::Cube);
    CubeController& cube = *obj.GetComponent<CubeController>();
    cube.AdjustForThrowingCubeSpawn();
    platform::ScaleTo(obj, kBuffScale, kGrowSeconds).SetEase(Ease::OutBounce);
    board.throwingCube = &cube;
}

void Gameplay::ColorCubeStart(CubeController* targetCube, bool isAltMode) {
    const int p = targetCube->phase + 1;
    Board board = BoardOf(isAltMode);
    std::erase(board.cubes, targetCube);
    if (board.currentPhase < p) {
        board.currentPhase = p;
        // the alternate board's records count for its milestones too
        board.highestPhaseIsChanging = true;
        scene().Prefs().SetInt(board.keys.phase, p);
    }
    CheckForNewCubeScreen(p);
    // the color cube's raise looks like a merge, without its sound and pulse
    SpawnMergedCube(p, targetCube->transform().Position(), isAltMode);
    platform::KillTweens(targetCube->gameObject());
    ObjectPoolManager::ReturnObjectToPool(targetCube->gameObject());
}

void Gameplay::DestroyAndCountCube(CubeController* targetCube, bool isFromBomb) {
    Board board = ActiveBoard();
    if (!isFromBomb && targetCube->phase >= board.currentPhase - 1) {
        // the rescue spares the board's highest cubes and pushes them on instead
        platform::Log::Info("Cubes phase is high");
        const float r = platform::Random::Range(0.0f, 220.0f);
        targetCube->Body().AddForceAtPosition({0.0f, 0.0f, r},
                                              transform().Position() + glm::vec3(0, -2, -1));
        return;
    }
    GameObject& obj = targetCube->gameObject();
    platform::KillTweens(obj);
    std::erase(board.cubes, targetCube);
    GameController::Instance->IncreaseScore(targetCube->phase, board.isAltMode);
    const glm::vec3 at = targetCube->transform().Position();
    if (!isFromBomb) {
        GameObject& fx = ObjectPoolManager::SpawnObject(cubeDestroyFX, at, glm::quat(1, 0, 0, 0),
                                                        PoolType::ParticleSystem);
        const platform::MaterialRef material =
            GameController::Instance->MaterialForPhase(targetCube->phase);
        if (auto* ps = fx.GetComponent<platform::ParticleSystem>(); ps && material)
            ps->startColor = material->color;
    }
    ShowScoreToAdd(std::string("+").append(GiveEditedNumberText(targetCube->phase)), at);
    ObjectPoolManager::ReturnObjectToPool(obj);
}
