#include "cubes/gameplay.h"

#include <algorithm>

#include "audio/audio_manager.h"
#include "core/game_controller.h"
#include "core/hud.h"
#include "core/number_format.h"
#include "core/phase_limits.h"
#include "cubes/cube_controller.h"
#include "cubes/object_pool_manager.h"
#include "platform/haptics/haptics.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "platform/scene/tweens.h"

using platform::Ease;
using platform::GameObject;
using platform::Task;
using platform::WaitSeconds;

namespace {
constexpr float kCubeScale = 1.15f;
constexpr float kGrowSeconds = 0.4f;
constexpr float kRestoreTargetDuration = 1.5f;
constexpr float kThrowingSpotY = 1.6f;
constexpr float kThrowingSpotZ = 1.4f;  // from the board offset
// The phase key is read in Start and written by ColorCubeStart, so a renamed key would no longer
// find the value stored under the old name.
constexpr BoardKeys kMainBoardKeys{"CurrentPhase", "ActiveCubesList", "CurrentThrowingCube",
                                   "PlayerScore"};
constexpr BoardKeys kAltBoardKeys{"AltModeCurrentPhase", "AltModeActiveCubesList",
                                  "AltModeCurrentThrowingCube", "PlayerAltModScore"};
// Changes a copy of the collider's material and sets it back, so friction and the other properties
// stay as they were. The cube must have a BoxCollider.
void SetBounce(CubeController& cube, float bounciness, platform::CombineMode combine) {
    auto* collider = cube.gameObject().GetComponent<platform::BoxCollider>();
    platform::PhysicsMaterial m = collider->Material();
    m.bounciness = bounciness;
    m.bounceCombine = combine;
    collider->SetMaterial(m);
}

}  // namespace

void Gameplay::Awake() {
    if (!RegisterInstance(this)) return;
    alreadyMergedCubes.reserve(32);  // merges in quick succession never grow it mid-game
}

// Only the main board's phase is read here; altModeCurrentPhase keeps its initial 3 until other
// code sets it.
void Gameplay::Start() {
    currentPhase = ReadStoredPhase(scene().Prefs(), kMainBoardKeys.phase, 3);
}

Board Gameplay::BoardOf(bool isAltMode) {
    GameController& gc = *GameController::Instance;
    if (isAltMode)
        return {.isAltMode = true,
                .platformTemplate = altModePlatformTemplate,
                .cubeTemplate = altModeCubeTemplate,
                .bombCubeTemplate = altModeBombCubeTemplate,
                .colorCubeTemplate = altModeColorCubeTemplate,
                .platform = altModeCurrentPlatform,
                .throwingCube = altModeCurrentCube,
                .currentPhase = altModeCurrentPhase,
                .cubes = gc.altModeActiveCubesList,
                .highestPhaseIsChanging = altModeHighestPhaseIsChanging,
                .keys = kAltBoardKeys,
                .dragLimit = kAltBoardDragLimit,
                .lift = kAltBoardLift,
                .clampsLaunchX = false};
    return {.isAltMode = false,
            .platformTemplate = platformTemplate,
            .cubeTemplate = cubeTemplate,
            .bombCubeTemplate = bombCubeTemplate,
            .colorCubeTemplate = colorCubeTemplate,
            .platform = currentPlatform,
            .throwingCube = currentCube,
            .currentPhase = currentPhase,
            .cubes = gc.activeCubesList,
            .highestPhaseIsChanging = highestPhaseIsChanging,
            .keys = kMainBoardKeys,
            .dragLimit = kMainBoardDragLimit,
            .lift = 0.0f,
            .clampsLaunchX = true};
}

void Gameplay::Update() {
    DropCubesOffTheBoard();
    // The milestone check waits a moment after the merge that armed it.
    if (!willNewCubePanelShow) return;
    if (timeRemaining > 0.0f) {
        timeRemaining -= scene().time.deltaTime;
        return;
    }
    timeRemaining = 0.0f;
    willNewCubePanelShow = false;
    CheckForNewCubePanel(tempPhase);
}

// A cube knocked over a wall or off an end, or launched out, falls for ever beside the board:
// it leaves the list, so that it is never saved, merged with, aimed at, cleared by the rescue
// or counted, and goes back to the pool.
void Gameplay::DropCubesOffTheBoard() {
    // a game over or a change of board moves boards and their cubes apart for a moment
    if (isGameOver || isModChanging) return;
    // a cube leaves the board by moving: on a board at rest none can
    if (!scene().Physics().AnyAwake()) return;
    Board board = ActiveBoard();
    if (!board.platform || board.cubes.empty()) return;
    // the board's cubes as they would lie on the first main board
    const glm::vec3 shift = board.platform->transform().Position() - kFirstBoardPosition;
    std::erase_if(board.cubes, [&](CubeController* cube) {
        GameObject& obj = cube->gameObject();
        if (!obj.ActiveInHierarchy()) return false;
        const glm::vec3 at = obj.transform().Position() - shift;
        if (!OffTheBoard(at)) return false;
        platform::Log::Info("A " + GiveEditedNumberText(cube->phase) + " cube left the board at " +
                            VectorToString(at));
        platform::KillTweens(obj);
        ObjectPoolManager::ReturnObjectToPool(obj);
        return true;
    });
}

float Gameplay::BoardOffset() const {
    return GameController::Instance ? GameController::Instance->BoardOffset() : 0.0f;
}

glm::vec3 Gameplay::ThrowingSpot(const Board& board, float x) const {
    return {x, kThrowingSpotY + board.lift, BoardOffset() + kThrowingSpotZ};
}

std::vector<int> Gameplay::NextCubeCandidates(int h) {
    std::vector<int> candidates;
    auto range = [&](int from, int to) {
        for (int p = from; p <= to; ++p) candidates.push_back(p);
    };
    // Yields at least two phases for any h, which ChooseNextPhase relies on. For example, 5 gives
    // 1 to 3, 9 gives 1 to 6, and 12 gives 2 to 8, a window of seven that moves up with h.
    h = std::min(h, kHighestPhase);
    if (h <= 4)
        range(1, 2);
    else if (h <= 6)
        range(1, 3);
    else if (h <= 11)
        range(1, h - 3);
    else
        range(h - 10, h - 4);
    return candidates;
}

int Gameplay::ChooseNextPhase(int h, int lastPhase) {
    std::vector<int> candidates = NextCubeCandidates(h);
    // With h 5 and last phase 2, the choice is between 1 and 3. The initial last phase of 0
    // removes nothing.
    std::erase(candidates, lastPhase);  // never the same phase twice in a row
    return candidates[size_t(platform::Random::Range(0, int(candidates.size())))];
}

void Gameplay::ApplyLooks(CubeController& cube, int phase) {
    cube.phase = phase;
    cube.SetNumberTexts(GiveEditedNumberText(phase));
    if (GameController::Instance)
        if (auto* renderer = cube.gameObject().GetComponent<platform::MeshRenderer>())
            renderer->SetSharedMaterial(GameController::Instance->MaterialForPhase(phase));
}

void Gameplay::SpawnNewCube(bool isAltMode) {
    Board board = BoardOf(isAltMode);
    if (board.throwingCube) ObjectPoolManager::ReturnObjectToPool(board.throwingCube->gameObject());

    GameObject& obj =
        ObjectPoolManager::SpawnObject(board.cubeTemplate, ThrowingSpot(board, lastCubeThrownPos),
                                       glm::quat(1, 0, 0, 0), PoolType::Cube);
    CubeController& cube = *obj.GetComponent<CubeController>();
    cube.AdjustForThrowingCubeSpawn();
    cube.isAltMode = isAltMode;
    platform::ScaleTo(obj, kCubeScale, kGrowSeconds).SetEase(Ease::OutBounce);

    const int phase = ChooseNextPhase(board.currentPhase, lastSpawnedCubePhase);
    ApplyLooks(cube, phase);

    board.throwingCube = &cube;
    lastSpawnedCubePhase = phase;
    spawningNewCube = false;
}

CubeController& Gameplay::SpawnNewCube(int phase, bool isThrowing, glm::vec3 pos, glm::vec3 rot,
                                       bool isAltMode, bool isStartingScenario,
                                       float targetDuration) {
    Board board = BoardOf(isAltMode);
    const glm::vec3 position = isThrowing ? ThrowingSpot(board, 0.0f) : pos;
    const glm::quat rotation = isThrowing ? glm::quat(1, 0, 0, 0) : platform::QuatFromEuler(rot);

    GameObject& obj =
        ObjectPoolManager::SpawnObject(board.cubeTemplate, position, rotation, PoolType::Cube);
    CubeController& cube = *obj.GetComponent<CubeController>();
    if (isThrowing)
        cube.AdjustForThrowingCubeSpawn();
    else
        cube.AdjustForMergedCubeSpawn(true);
    cube.isAltMode = isAltMode;
    platform::ScaleTo(obj, kCubeScale, kGrowSeconds).SetEase(Ease::OutBounce).SetUpdateUnscaled();
    ApplyLooks(cube, phase);

    if (isThrowing) {
        board.throwingCube = &cube;
        if (!isStartingScenario) return cube;
    } else {
        board.cubes.push_back(&cube);
        if (!isStartingScenario) {
            obj.tag = "Onboard";
            return cube;
        }
    }

    // A scenario cube drops into place without bouncing and settles after its target time.
    cube.Body().AddImpulse({0.0f, -10.0f, 0.0f});
    SetBounce(cube, 0.0f, platform::CombineMode::Minimum);
    cube.Body().SetFreezeRotation(true);
    StartCoroutine(ScenarioCubeDelayedAdjust(&cube, targetDuration));
    return cube;
}

Task Gameplay::ScenarioCubeDelayedAdjust(CubeController* spawnedCube, float targetDuration) {
    const CubeHandle cube(spawnedCube);
    co_await WaitSeconds(0.3);
    if (cube.Alive()) {  // it lands
        if (AudioManager* audio = AudioManager::Instance) audio->PlayCubeHitSound();
        platform::Haptics::Play(platform::HapticPulse::Success);
    }
    co_await WaitSeconds(targetDuration - 0.3);
    if (!cube.Alive()) co_return;
    // a cube of the board left behind stays out of play until its board is in use again
    if (spawnedCube->isAltMode == isAlternateMode) spawnedCube->gameObject().tag = "Onboard";
    SetBounce(*spawnedCube, 0.3f, platform::CombineMode::Average);
    spawnedCube->Body().SetFreezeRotation(false);
}

void Gameplay::RestoreBoard(const std::vector<BoardEntry>& entries, bool isAltMode) {
    for (const BoardEntry& e : entries) {
        CubeController& cube = SpawnNewCube(e.phase, false, e.position, e.rotation, isAltMode,
                                            false, kRestoreTargetDuration);
        // a moment past the growth, so that it is let go at its full size
        cube.StartCoroutine(cube.HoldStill(kGrowSeconds + 0.05));
    }
}

void Gameplay::SpawnNewCubeWithDelay(bool isAltMode) {
    // Raised before the wait, so the flag covers the whole delay; SpawnNewCube(bool) lowers it.
    spawningNewCube = true;
    StartCoroutine(SpawnNewCubeAfterDelay(isAltMode));
}

Task Gameplay::SpawnNewCubeAfterDelay(bool isAltMode) {
    co_await WaitSeconds(0.5);
    // a game over or a change of board in the meantime takes the new cube's place
    if (!isGameOver && !isModChanging) SpawnNewCube(isAltMode);
}

// Cancels a drag in progress on the active board: the cube is let go without a throw and slides
// back to x 0. A cube that is not held stays where it is.
void Gameplay::ResetThrowingCube() {
    CubeController* cube = ActiveBoard().throwingCube;
    if (!cube || !cube->isHolding) return;
    cube->isHolding = false;
    platform::MoveX(cube->gameObject(), 0.0f, 0.2f).SetEase(Ease::InOutQuad);
    if (Hud* hud = Hud::Current()) hud->ShowDragging(false);
}
