// The alternate mode: a second game on a board of its own one board ahead, played towards a
// target score. The camera glides between the boards; each keeps its cubes, throwing cube,
// score and highest phase while the other is played.

#include "audio/audio_manager.h"
#include "core/board_text.h"
#include "core/game_controller.h"
#include "core/hud.h"
#include "core/phase_limits.h"
#include "cubes/cube_controller.h"
#include "cubes/gameplay.h"
#include "cubes/object_pool_manager.h"
#include "platform/scene/camera.h"
#include "platform/scene/tweens.h"
#include "services/ad_controller.h"

using platform::CollisionDetection;
using platform::Ease;
using platform::GameObject;
using platform::Task;
using platform::WaitSeconds;

namespace {

// The alternate board lies one board spacing ahead of the main one and is lifted by kAltBoardLift.
// The camera's glides cover the spacing along z only.
constexpr glm::vec3 kAltBoardFromMain{0.0f, kAltBoardLift, kBoardSpacing};
constexpr float kGlideSeconds = 1.5f;
constexpr double kSwitchSeconds = 1.5;
// Shorter than kSwitchSeconds, so the retagging comes while the camera is still gliding and before
// a stored board is restored.
constexpr double kRetagSeconds = 0.7;
constexpr double kGameOverFirstPhase = 1.2;
constexpr float kGameOverGlideDelay = 0.2f;
constexpr float kFollowDelay = 0.2f;

// The target is worked out from the camera's position at the call, not when the delay ends. The
// camera should therefore be at rest over a board, or it will stop off the board grid by whatever
// was left of the earlier glide.
void GlideCamera(platform::Scene& scene, float shift, bool unscaled, float delay = 0.0f) {
    if (!scene.mainCamera) return;
    GameObject& cam = scene.mainCamera->gameObject();
    auto glide = platform::MoveZ(cam, cam.transform().Position().z + shift, kGlideSeconds);
    glide.SetEase(Ease::InOutQuad).SetUpdateUnscaled(unscaled);
    if (delay > 0.0f) glide.SetDelay(delay);
}

// The cubes of the board in use count; those of the board left behind rest untouched.
void Activate(std::vector<CubeController*>& cubes, bool inUse) {
    for (CubeController* cube : cubes) {
        if (!cube->gameObject().Exists()) continue;
        // Continuous detection goes only to the board in play. The "Onboard" tag is what
        // SpeedCheckWall looks for, so untagged cubes get no push from it.
        cube->Body().SetDetection(inUse ? CollisionDetection::Continuous
                                        : CollisionDetection::Discrete);
        cube->gameObject().tag = inUse ? "Onboard" : "Untagged";
    }
}

// Changes the tag alone and at once. The collision detection stays as it was until Activate runs
// later in the switch.
void Untag(std::vector<CubeController*>& cubes) {
    for (CubeController* cube : cubes)
        if (cube->gameObject().Exists()) cube->gameObject().tag = "Untagged";
}

// A tween of zero length, so the object jumps one board ahead instead of gliding. The target is
// fixed at the call, before any delay.
void MoveAlong(GameObject& obj, float delay) {
    auto move = platform::MoveZ(obj, obj.transform().Position().z + kBoardSpacing, 0.0f);
    if (delay > 0.0f) move.SetDelay(delay);
}

}  // namespace

// Also false without a GameController, which both switch coroutines use without checking, so ask
// this before starting either.
bool Gameplay::CanChangeMode() const {
    const GameController* gc = GameController::Instance;
    // A switch while a layout drops in would leave its cubes to land on a board out of play; a
    // switch during a game over would swap boards under the sequence.
    return !isGameOver && !isModChanging && !startScenarioDropping && gc &&
           !gc->isPlacingStartScenario;
}

// Runs in two steps around a wait: the first changes the state and starts the glide, the second
// supplies the throwing cube and the stored cubes. The main game is saved first, while its tags,
// mode flag and board count still describe it.
Task Gameplay::ChangeToAlternateMode() {
    GameController& gc = *GameController::Instance;
    gc.SaveTheGame();
    Untag(gc.activeCubesList);  // the main board stops counting at once
    // The count decides the board offset. With 4 on the main board the alternate game runs at 5;
    // going back or winning makes it 4 again. Losing makes it 6, and the main board is moved up
    // one so that it still lies one behind.
    gc.gameOverCount += 1;
    willNewCubePanelShow = false;
    highestPhaseIsChanging = altModeHighestPhaseIsChanging = false;
    isAlternateMode = true;
    // The main board's throwing cube is only switched off, not pooled, so ChangeToNormalMode can
    // switch the same cube on again.
    if (currentCube) currentCube->isThrowing = false;
    // Until the second step brings the stored board back, a save (this switch's own, or the
    // app being left) must not store the empty list in its place.
    altModeRestorePending = gc.altModeActiveCubesList.empty();
    gc.LoadAlternateMode();
    // A board left from an earlier visit is used again; a new one is laid only when there is none.
    if (!altModeCurrentPlatform && currentPlatform)
        altModeCurrentPlatform = &ObjectPoolManager::SpawnObject(
            altModePlatformTemplate, currentPlatform->transform().Position() + kAltBoardFromMain,
            glm::quat(1, 0, 0, 0), PoolType::Gameobject);
    GlideCamera(scene(), kBoardSpacing, true);
    if (Hud* hud = Hud::Current()) {
        hud->PaintAltBoard(scene().Prefs().GetInt("RandomColor", 0));
        hud->ChangeTopUI(true);
    }
    StartCoroutine(ChangeCubesAltMode());
    co_await WaitSeconds(kSwitchSeconds);

    platform::PreferenceStore& prefs = scene().Prefs();
    // Three cases: the cube left from an earlier visit goes on, nothing stored gives a fresh cube,
    // and otherwise the stored phase is spawned again.
    if (altModeCurrentCube) {
        altModeCurrentCube->isThrowing = true;
    } else if (!prefs.HasKey("AltModeCurrentThrowingCube")) {
        SpawnNewCube(true);
    } else {
        SpawnNewCube(ReadStoredPhase(prefs, "AltModeCurrentThrowingCube", 1), true, glm::vec3(0),
                     glm::vec3(0), true, false, 1.5f);
    }
    // Restoring only into an empty list keeps cubes still standing from an earlier visit from
    // being doubled.
    if (gc.altModeActiveCubesList.empty() && prefs.HasKey("AltModeActiveCubesList")) {
        std::vector<BoardEntry> entries =
            ReadBoardText(prefs.GetString("AltModeActiveCubesList", ""));
        // Stored positions leave out the board offset. Adding it here relies on gameOverCount
        // having been raised above.
        for (BoardEntry& e : entries) e.position.z += BoardOffset();
        RestoreBoard(entries, true);
    }
    altModeRestorePending = false;
}

// The way back needs no restoring: the main board's cubes stayed in their list and in place. The
// alternate game is saved before the flag and the count change, and its board and cubes are left
// standing for the next visit.
Task Gameplay::ChangeToNormalMode() {
    GameController& gc = *GameController::Instance;
    gc.SaveTheAlternateMode();
    Untag(gc.altModeActiveCubesList);
    isAlternateMode = false;
    gc.gameOverCount -= 1;
    willNewCubePanelShow = false;
    highestPhaseIsChanging = altModeHighestPhaseIsChanging = false;
    if (altModeCurrentCube) altModeCurrentCube->isThrowing = false;
    GlideCamera(scene(), -kBoardSpacing, true);
    if (Hud* hud = Hud::Current()) hud->ChangeTopUI(false);
    StartCoroutine(ChangeCubesNormal());
    co_await WaitSeconds(kSwitchSeconds);

    if (currentCube)
        currentCube->isThrowing = true;
    else
        SpawnNewCube(false);
}

Task Gameplay::ChangeCubesAltMode() {
    co_await WaitSeconds(kRetagSeconds);
    GameController& gc = *GameController::Instance;
    Activate(gc.altModeActiveCubesList, true);
    Activate(gc.activeCubesList, false);
}

Task Gameplay::ChangeCubesNormal() {
    co_await WaitSeconds(kRetagSeconds);
    GameController& gc = *GameController::Instance;
    Activate(gc.activeCubesList, true);
    Activate(gc.altModeActiveCubesList, false);
}

// Leaves the alternate mode before the ending sequence starts, so the board count is already the
// main board's when AltModeGameOver runs. The main cubes are made active here directly, without
// the delay of an ordinary switch.
void Gameplay::AltModeWin() {
    GameController& gc = *GameController::Instance;
    isAlternateMode = false;
    gc.gameOverCount -= 1;
    willNewCubePanelShow = false;
    if (altModeCurrentCube) altModeCurrentCube->isThrowing = false;
    if (currentCube) currentCube->isThrowing = true;
    for (CubeController* cube : gc.activeCubesList) {
        if (!cube->gameObject().Exists()) continue;
        cube->Body().SetDetection(CollisionDetection::Continuous);
        cube->gameObject().tag = "Onboard";
    }
    StartAltModeGameOver(true);
}

// The score is not among these keys; AltModeGameOver sets it to "0" itself.
void Gameplay::DeleteAltModeSaves() {
    platform::PreferenceStore& prefs = scene().Prefs();
    prefs.DeleteKey("AltModeCurrentPhase");
    prefs.DeleteKey("AltModeActiveCubesList");
    prefs.DeleteKey("AltModeCurrentThrowingCube");
}

void Gameplay::StartAltModeGameOver(bool isWin) {
    if (isGameOver) return;  // one sequence at a time
    StartCoroutine(AltModeGameOver(isWin));
}

// Before the wait the saved state is reset and the camera sent off; after it the finished board is
// cleared. A win returns to the main board, a loss goes one board further to a fresh alternate
// one.
Task Gameplay::AltModeGameOver(bool isWin) {
    GameController& gc = *GameController::Instance;
    platform::PreferenceStore& prefs = scene().Prefs();
    ResetThrowingCube();
    DeleteAltModeSaves();
    if (AudioManager* audio = AudioManager::Instance) audio->PlayGameOverSound();
    gc.isRescueAdShowing = false;
    countdownStarted = false;
    isGameOver = true;
    endingBoardIsAlt = true;
    altModeCurrentPhase = 3;
    // Must follow DeleteAltModeSaves, which removes this same key.
    prefs.SetInt("AltModeCurrentPhase", 3);
    willNewCubePanelShow = false;
    altModeHighestPhaseIsChanging = false;
    lastSpawnedCubePhase = 0;
    timeRemaining = 3.0f;
    gc.playIncreaseSoundOnce = false;
    gc.isAltModeTargetReached = false;
    gc.PlayerAltModScore = 0;
    prefs.SetString("PlayerAltModScore", "0");
    if (Hud* hud = Hud::Current()) hud->ShowScore(true, "0");
    if (AdController::Instance) AdController::Instance->ShowInterstitial();
    Untag(gc.altModeActiveCubesList);

    GameObject* newBoard = nullptr;
    float shift = -kBoardSpacing;
    if (isWin) {
        if (Hud* hud = Hud::Current()) hud->ChangeTopUI(false);
    } else {
        gc.gameOverCount += 1;
        // The old board is still out of the pool here, so the new one is a different object and
        // both can be seen during the glide.
        if (altModeCurrentPlatform)
            newBoard = &ObjectPoolManager::SpawnObject(
                altModePlatformTemplate,
                altModeCurrentPlatform->transform().Position() + glm::vec3(0, 0, kBoardSpacing),
                glm::quat(1, 0, 0, 0), PoolType::Gameobject);
        // Returned before the wait, and cleared so that the cleanup below does not return it a
        // second time. After a win it stays until that cleanup.
        if (altModeCurrentCube)
            ObjectPoolManager::ReturnObjectToPool(altModeCurrentCube->gameObject());
        altModeCurrentCube = nullptr;
        shift = kBoardSpacing;
    }
    // With time at normal speed the glide ends at 0.2 + 1.5 = 1.7 s, after the 1.2 s wait, so the
    // cleanup runs while the camera is still moving.
    GlideCamera(scene(), shift, false, kGameOverGlideDelay);
    co_await WaitSeconds(kGameOverFirstPhase);

    if (!isWin) {
        // the main board keeps one board behind
        if (currentPlatform) MoveAlong(*currentPlatform, 0.0f);
        if (currentCube && currentCube->gameObject().Exists())
            MoveAlong(currentCube->gameObject(), kFollowDelay);
        for (CubeController* cube : gc.activeCubesList)
            if (cube->gameObject().Exists()) MoveAlong(cube->gameObject(), kFollowDelay);
    }
    // A pooled cube is hidden, so the active check keeps one that has already gone back from being
    // returned twice.
    for (CubeController* cube : gc.altModeActiveCubesList)
        if (cube->gameObject().Exists() && cube->gameObject().ActiveInHierarchy())
            ObjectPoolManager::ReturnObjectToPool(cube->gameObject());
    gc.altModeActiveCubesList.clear();
    if (altModeCurrentCube) ObjectPoolManager::ReturnObjectToPool(altModeCurrentCube->gameObject());
    altModeCurrentCube = nullptr;
    if (altModeCurrentPlatform) ObjectPoolManager::ReturnObjectToPool(*altModeCurrentPlatform);
    altModeCurrentPlatform = nullptr;

    // The new board is taken over only after the old one has gone back through the same pointer.
    // After a win the pointer stays null, and the next visit lays a new board.
    if (!isWin) {
        altModeCurrentPlatform = newBoard;
        if (Hud* hud = Hud::Current()) hud->ChangeGameColors();
        SpawnNewCubeWithDelay(true);
    } else if (!currentCube) {
        SpawnNewCube(false);
    }
    // Cleared last: until here CanChangeMode refuses a switch and StartAltModeGameOver a second
    // sequence.
    isGameOver = false;
}
