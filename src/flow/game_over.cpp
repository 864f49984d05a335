// The main board's game over: the lost board is left behind, a fresh one is laid 53 further
// along, the camera glides there and the next game starts from a start scenario.

#include "audio/audio_manager.h"
#include "core/game_controller.h"
#include "core/hud.h"
#include "core/number_format.h"
#include "cubes/cube_controller.h"
#include "cubes/gameplay.h"
#include "cubes/lose_trigger.h"
#include "cubes/object_pool_manager.h"
#include "flow/rescue.h"
#include "online/online_db_manager.h"
#include "platform/log/log.h"
#include "platform/scene/camera.h"
#include "platform/scene/tweens.h"
#include "platform/services/analytics.h"
#include "services/ad_controller.h"
#include "ui/ui_controller.h"

using platform::Ease;
using platform::GameObject;
using platform::Task;
using platform::WaitSeconds;

namespace {

constexpr float kPhaseSeconds = 1.5f;
constexpr float kCameraGlideSeconds = 1.5f;
constexpr float kCameraGlideDelay = 0.4f;
constexpr float kAltBoardFollowDelay = 0.2f;

void MoveAlong(GameObject& obj, float delay) {
    const float z = obj.transform().Position().z + kBoardSpacing;
    auto move = platform::MoveZ(obj, z, 0.0f);
    if (delay > 0.0f) move.SetDelay(delay);
}

}  // namespace

void Gameplay::GameOverSetUp() {
    countdownStarted = false;
    if (Rescue::Instance) Rescue::Instance->Close();
    StartGameOver();
}

void Gameplay::OnRescueDone() {
    GameController& gc = *GameController::Instance;
    scene().time.timeScale = gc.TimeScale;
    countdownStarted = false;
    TotalFreeRescueDone += 1;
    scene().Prefs().SetInt("TotalFreeRescueDone", TotalFreeRescueDone);
    if (Rescue::Instance) Rescue::Instance->Close();
    gc.isRescueAdShowing = false;
    // the lose line of the board in use fires again next time
    const int type = isAlternateMode ? 1 : 0;
    for (const auto& o : scene().Objects())
        if (o->Exists() && o->ActiveInHierarchy())
            if (auto* line = o->GetComponent<LoseTrigger>(); line && line->platformType == type) {
                line->Arm();
                break;
            }
    ExecuteRescue();
}

void Gameplay::ExecuteRescue() {
    std::vector<CubeController*>& cubes = GameController::Instance->activeCubesList;
    const int n = int(cubes.size());
    const int k = n < 6 ? 1 : n < 10 ? 3 : n / 2 - 1;
    if (AudioManager* audio = AudioManager::Instance) audio->PlayDestroyAndCountSound();
    // The newest cubes go first; a high one is pushed on instead and stays the newest, so
    // the next turns push it again.
    for (int i = 0; i < k && !cubes.empty(); ++i) DestroyAndCountCube(cubes.back(), false);
}

void Gameplay::StartGameOver() {
    if (isGameOver) return;  // one sequence at a time
    StartCoroutine(GameOver());
}

Task Gameplay::GameOver() {
    GameController& gc = *GameController::Instance;
    platform::PreferenceStore& prefs = scene().Prefs();
    Board board = BoardOf(false);

    platform::Log::Info("Game over");
    ResetThrowingCube();
    scene().time.timeScale = gc.TimeScale;
    if (AudioManager* audio = AudioManager::Instance) audio->PlayGameOverSound();
    gc.isRescueAdShowing = false;
    countdownStarted = false;
    isGameOver = true;
    endingBoardIsAlt = false;
    // A layout still dropping onto the lost board stops there: the next game has its own.
    StopStartScenario();
    // The lost board plays no more: its cubes neither merge nor score while it is left behind.
    for (CubeController* cube : board.cubes)
        if (cube->gameObject().Exists()) cube->RetireFromPlay();

    gc.gameOverCount += 1;  // from here on the board offset is the new board's
    board.currentPhase = 3;
    prefs.SetInt(board.keys.phase, 3);
    willNewCubePanelShow = false;
    highestPhaseIsChanging = false;  // a record of the lost game opens no milestone
    lastSpawnedCubePhase = 0;
    popupCounter = 0;
    timeRemaining = 3.0f;
    TotalFreeRescueDone = 0;
    gc.playIncreaseSoundOnce = false;
    prefs.SetInt("TotalFreeRescueDone", 0);

    if (gc.PlayerScore > gc.PlayerBestScore) {
        gc.PlayerBestScore = gc.PlayerScore;
        prefs.SetString("PlayerBestScore", std::to_string(gc.PlayerBestScore));
        if (OnlineDbManager* online = OnlineDbManager::Instance)
            online->SetScore(gc.PlayerBestScore);
    }
    gc.lastGameScore = gc.PlayerScore;
    gc.lastGameThrows = gc.throwsThisGame;
    gc.throwsThisGame = 0;
    gc.PlayerScore = 0;
    prefs.SetString(board.keys.score, "0");
    if (Hud* hud = Hud::Current()) {
        hud->ShowBestScore(true,
                           gc.BestScorePrefix(false) + ConvertScoresToSplitted(gc.PlayerBestScore));
        hud->ShowScore(false, "0");
    }
    if (AdController::Instance) AdController::Instance->ShowInterstitial();

    // The alternate board stays one board ahead of the main one.
    if (altModeCurrentPlatform && altModeCurrentPlatform->ActiveInHierarchy()) {
        MoveAlong(*altModeCurrentPlatform, 0.0f);
        if (altModeCurrentCube && altModeCurrentCube->gameObject().ActiveInHierarchy())
            MoveAlong(altModeCurrentCube->gameObject(), kAltBoardFollowDelay);
        for (CubeController* cube : gc.altModeActiveCubesList)
            if (cube->gameObject().Exists() && cube->gameObject().ActiveInHierarchy())
                MoveAlong(cube->gameObject(), kAltBoardFollowDelay);
    }

    GameObject* oldBoard = board.platform;
    const glm::vec3 oldBoardAt = oldBoard ? oldBoard->transform().Position() : glm::vec3(0.0f);
    GameObject& newBoard = ObjectPoolManager::SpawnObject(
        board.platformTemplate, oldBoardAt + glm::vec3(0.0f, 0.0f, kBoardSpacing),
        glm::quat(1, 0, 0, 0), PoolType::Gameobject);
    if (platform::Camera* camera = scene().mainCamera) {
        GameObject& cam = camera->gameObject();
        platform::MoveZ(cam, cam.transform().Position().z + kBoardSpacing, kCameraGlideSeconds)
            .SetDelay(kCameraGlideDelay)
            .SetEase(Ease::InOutQuad);
    }

    co_await WaitSeconds(kPhaseSeconds);

    alreadyMergedCubes.clear();
    for (CubeController* cube : board.cubes)
        if (cube->gameObject().Exists() && cube->gameObject().ActiveInHierarchy())
            ObjectPoolManager::ReturnObjectToPool(cube->gameObject());
    board.cubes.clear();
    if (oldBoard) ObjectPoolManager::ReturnObjectToPool(*oldBoard);
    board.platform = &newBoard;
    if (Hud* hud = Hud::Current()) hud->ChangeGameColors();

    const int scenario = gc.ChooseRandomScenario();
    if (scenario >= 0) PlaceStartScenario(*this, scenario);
    isGameOver = false;

    if (currentCube && currentCube->gameObject().ActiveInHierarchy()) {
        // a buff cube waiting here goes back unused: its button no longer offers to cancel
        if (currentCube->isBombCube || currentCube->isColorCube)
            if (Hud* hud = Hud::Current()) hud->ResetBuffButtons();
        ObjectPoolManager::ReturnObjectToPool(currentCube->gameObject());
    }
    currentCube = nullptr;
    SpawnNewCubeWithDelay(isAlternateMode);

    platform::Analytics::LogAttributionEvent("Play_Again",
                                             {{"af_level", "1"}, {"af_content_id", "1"}});
    platform::Analytics::LogEvent("Play_Again");
}
