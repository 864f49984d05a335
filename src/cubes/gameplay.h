#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "core/board_text.h"
#include "cubes/board.h"
#include "platform/scene/render_components.h"
#include "platform/scene/scene.h"
#include "platform/scene/single_instance.h"

class CubeController;

/// Owns the cubes in play: spawns each board's throwing cube and the cubes placed on a board,
/// chooses the number of the next throwing cube, and keeps the flags that the rest of the game
/// consults. Merges are in gameplay_merge.cpp.
class Gameplay : public platform::Component, public platform::SingleInstance<Gameplay> {
  public:
    // Templates and effects, set by the scene.
    platform::Template platformTemplate, altModePlatformTemplate;
    platform::Template cubeTemplate, altModeCubeTemplate;
    platform::Template colorCubeTemplate, bombCubeTemplate, altModeColorCubeTemplate,
        altModeBombCubeTemplate;
    platform::Template confettiFX, levelUpFX;
    platform::Template bombExplosionFX, colorExplosionFX, cubeDestroyFX;
    platform::Template scoreToAddTemplate;

    platform::GameObject* currentPlatform = nullptr;
    platform::GameObject* altModeCurrentPlatform = nullptr;
    int currentPhase = 3;
    int altModeCurrentPhase = 3;
    int TotalFreeRescueDone = 0;
    CubeController* altModeCurrentCube = nullptr;
    CubeController* currentCube = nullptr;
    float lastCubeThrownPos = 0.0f;
    bool isGameOver = false;
    bool isAlternateMode = false;
    bool isModChanging = false;
    bool countdownStarted = false;
    bool spawningNewCube = false;
    std::vector<CubeController*> alreadyMergedCubes;

    /// The game of one board, and of the board in use.
    Board BoardOf(bool isAltMode);
    Board ActiveBoard() { return BoardOf(isAlternateMode); }

    /// Replaces the board's throwing cube by one whose phase follows the next-cube rule.
    void SpawnNewCube(bool isAltMode);
    /// Spawns a cube of a given phase as the throwing cube or as a board cube at pos / rot.
    CubeController& SpawnNewCube(int phase, bool isThrowing, glm::vec3 pos, glm::vec3 rot,
                                 bool isAltMode, bool isStartingScenario, float targetDuration);
    void SpawnNewCubeWithDelay(bool isAltMode);
    platform::Task SpawnNewCubeAfterDelay(bool isAltMode);
    platform::Task ScenarioCubeDelayedAdjust(CubeController* spawnedCube, float targetDuration);
    void ResetThrowingCube();
    /// Lays a stored board's cubes out again, in their stored order. They hold still while they
    /// grow in, so that the board lies as it was saved: a cube growing while it falls would
    /// sink into the ground or into its neighbours and be thrown aside.
    void RestoreBoard(const std::vector<BoardEntry>& entries, bool isAltMode);

    // Start scenarios (gameplay_scenarios.cpp).
    /// Places start scenario `type` on the board in use, one step at a time.
    platform::Task SpawnGameStartCubes(int type);
    /// Starts SpawnGameStartCubes as a task of `owner`, in place of one still running.
    void PlaceStartScenario(platform::Component& owner, int type);
    /// Stops a scenario still being placed (its board is being left) and frees the throw.
    void StopStartScenario();
    /// A start scenario's cubes are still dropping in: that board is nothing to store yet.
    bool StartScenarioDropping() const { return startScenarioDropping; }
    /// The alternate board is being entered and its stored cubes are not back yet: the list
    /// in memory is not that board.
    bool AltModeRestorePending() const { return altModeRestorePending; }

    // The main board's game over (flow/game_over.cpp).
    /// Ends the rescue offer and starts the game over on Gameplay.
    void GameOverSetUp();
    /// Starts the game over on Gameplay, unless one is already running.
    void StartGameOver();
    /// Lays a new board 53 further, glides there, clears the old board and starts the next
    /// game: two phases 1.5 s apart.
    platform::Task GameOver();
    /// The rescue is granted: play goes on, the lose line is armed again, cubes are cleared.
    void OnRescueDone();
    /// Clears the newest cubes off the main board: 1 of fewer than 6, 3 of fewer than 10, else
    /// half of them less one.
    void ExecuteRescue();

    // The alternate mode (flow/alternate_mode.cpp).
    /// Whether the player may switch boards now: not while a game over runs, a switch is under
    /// way or a start layout drops in.
    bool CanChangeMode() const;
    platform::Task ChangeToAlternateMode();
    platform::Task ChangeToNormalMode();
    /// Leaves the won alternate game for the main board.
    void AltModeWin();
    /// Ends the alternate game on Gameplay (won, or lost on its lose line or by a restart),
    /// unless a game over is already running.
    void StartAltModeGameOver(bool isWin);
    platform::Task AltModeGameOver(bool isWin);
    void DeleteAltModeSaves();
    /// The board whose game over is running (while isGameOver): its stored game is over.
    bool GameOverIsOn(bool isAltMode) const { return isGameOver && endingBoardIsAlt == isAltMode; }

    // Buff cubes (gameplay_buffs.cpp).
    /// Replaces the board's throwing cube by a bomb or a color cube.
    void SpawnBuffCube(bool isAltMode, bool isBomb);
    /// A color cube touched `targetCube`: it becomes one cube of the next phase, launched.
    void ColorCubeStart(CubeController* targetCube, bool isAltMode);
    /// Takes a cube off the active board, crediting its score (a bomb, or the rescue, which
    /// spares the highest cubes).
    void DestroyAndCountCube(CubeController* targetCube, bool isFromBomb);

    // Merging (gameplay_merge.cpp).
    void MergeCubes(int phase, CubeController* cube1, CubeController* cube2, glm::vec3 spawnPos,
                    bool isAltMode);
    CubeController& SpawnMergedCube(int phase, glm::vec3 spawnPosition, bool isAltMode);
    platform::Task MergedCubeDelayedTagChange(CubeController* mergedCube, bool isCloseToLose);
    platform::Task MergedCubeDelayedScaleUp(CubeController* mergedCube);
    platform::Task ReturnToPoolAfterDelay(platform::GameObject* obj, float duration);
    platform::Task HapticCooldown();

    /// The candidate phases of the next-cube rule for the highest phase h, before the last
    /// spawned phase is taken out.
    static std::vector<int> NextCubeCandidates(int h);
    /// The phase of the next throwing cube for the highest phase h and the last phase given.
    static int ChooseNextPhase(int h, int lastPhase);

    float BoardOffset() const;
    /// Where a board's throwing cube appears: above its own ground, at the player's end.
    glm::vec3 ThrowingSpot(const Board& board, float x) const;
    int LastSpawnedCubePhase() const { return lastSpawnedCubePhase; }
    bool WillNewCubePanelShow() const { return willNewCubePanelShow; }
    float TimeRemaining() const { return timeRemaining; }
    int TempPhase() const { return tempPhase; }
    int PopupCounter() const { return popupCounter; }
    bool HighestPhaseIsChanging() const { return highestPhaseIsChanging; }
    bool AltModeHighestPhaseIsChanging() const { return altModeHighestPhaseIsChanging; }

    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    void ApplyLooks(CubeController& cube, int phase);
    /// Takes the cubes that have left the board in use out of the game.
    void DropCubesOffTheBoard();
    // The milestone checks (flow/milestones.cpp).
    void CheckForNewCubeScreen(int phase);
    void CheckForNewCubePanel(int phase);
    platform::Task ChangeCubesAltMode();
    platform::Task ChangeCubesNormal();
    // The steps of SpawnMergedCube (gameplay_merge.cpp).
    CubeController& TakeMergedCube(const Board& board, int phase, glm::vec3 spawnPoint,
                                   bool isCloseToLose);
    /// The floating label over a cube that scored: "+4" for a merge, "+64" for a bombed cube.
    void ShowScoreToAdd(const std::string& text, glm::vec3 at);
    void PlayMergeEffects(glm::vec3 at, const platform::MaterialRef& material);
    CubeController* FindLaunchTarget(const Board& board, int phase) const;
    void LaunchMergedCube(const Board& board, CubeController& cube, glm::vec3 spawnPosition,
                          glm::vec3 spawnPoint, bool isCloseToLose);

    int lastSpawnedCubePhase = 0;
    int popupCounter = 0;
    bool willNewCubePanelShow = false;
    float timeRemaining = 3.0f;
    int tempPhase = 0;
    // one per board: a record on one board must not open a milestone on the other
    bool highestPhaseIsChanging = false;
    bool altModeHighestPhaseIsChanging = false;
    bool endingBoardIsAlt = false;
    bool hapticPlayedRecently = false;
    platform::TaskId startScenarioTask = 0;
    bool startScenarioDropping = false;
    bool altModeRestorePending = false;
};
