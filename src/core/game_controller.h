#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/start_scenarios.h"
#include "platform/scene/render_components.h"
#include "platform/scene/scene.h"
#include "platform/scene/single_instance.h"

class CubeController;

/// The central object of the game scene: the scores, the cubes lying on each board, the board
/// index that places the active board in the world, the cube materials and the flags that
/// pause the throwing input. LoadGame starts the game once the loading screen hands over.
class GameController : public platform::Component, public platform::SingleInstance<GameController> {
  public:
    float TimeScale = 1.0f;
    std::int64_t PlayerScore = 0;
    std::int64_t PlayerBestScore = 0;
    std::int64_t PlayerAltModScore = 0;
    std::int64_t PlayerAltModTargetScore = 1000;
    static inline std::string countryCode;
    std::vector<CubeController*> activeCubesList;
    std::vector<CubeController*> altModeActiveCubesList;
    std::vector<platform::MaterialRef> cubeMaterialsList;
    bool isNewCubePanelOn = false;
    bool isSettingsPanelOn = false;
    /// A start scenario is being placed: the throw waits. A lock of its own, so that closing
    /// the settings screen meanwhile does not open the throw early, nor the placement's end
    /// open it under a settings screen that is still open.
    bool isPlacingStartScenario = false;
    bool isRescueAdShowing = false;
    bool playIncreaseSoundOnce = false;
    /// The alternate game has passed its target (its win screen is due once). A flag of its
    /// own: a main-mode best must not keep the alternate game from being won.
    bool isAltModeTargetReached = false;
    bool openInfoPopup = false;
    int gameOverCount = 0;
    /// Cubes thrown on either board since the scene started, and in the main game under way.
    int throwCount = 0;
    int throwsThisGame = 0;
    /// The score and throws the last main-board game ended with (kept past its game over,
    /// which starts the next game at 0).
    std::int64_t lastGameScore = 0;
    int lastGameThrows = 0;
    std::vector<int> recentScenariosList;
    /// The layouts a new main-board game starts from (set in the scene from data/).
    std::vector<StartScenario> startScenarios;

    /// The interface language's name, as the localization facility holds it ("English",
    /// "Turkish", ...); the texts the game builds itself compare it with the six names.
    static const std::string& InterfaceLanguage();

    /// Canvas scaler of the interface; null until the interface exists.
    float* canvasMatchWidthOrHeight = nullptr;

    static double DeviceDiagonalSizeInInches();
    void LoadGame();
    /// The index of the next start scenario: every scenario once in random order, then a new
    /// cycle (start_scenarios.cpp draws the layouts; this draws the order).
    int ChooseRandomScenario();
    /// Turns every cube of the eliminated number ("ErasenPhase") on the board in use, and its
    /// throwing cube, into the next number (flow/milestones.cpp).
    void ChangeEliminatedCubes();
    bool GameLoaded() const { return gameLoaded; }

    /// Adds to the score of the given mode, saturating at the 64-bit limit, and follows the
    /// best main-mode score (game_controller_score.cpp).
    void IncreaseScore(std::int64_t scoreToAdd, bool isAltMode);
    /// "Best: " in the interface language; the at-start and during-play texts differ in some.
    std::string BestScorePrefix(bool atStart) const;

    // The stored boards (game_controller_save.cpp).
    void SaveTheGame();
    void SaveTheAlternateMode();
    /// Reads the alternate mode's highest phase, score and target, and shows them.
    void LoadAlternateMode();
    /// "Target: " in the interface language.
    std::string TargetScorePrefix() const;

    float BoardOffset() const { return float(gameOverCount) * 53.0f; }
    platform::MaterialRef MaterialForPhase(int phase) const;
    bool IsTablet() const { return isTablet; }
    float AspectRatio() const { return aspectRatio; }
    const std::string& PlayerScoreStr() const { return playerScoreStr; }
    const std::string& PlayerBestScoreStr() const { return playerBestScoreStr; }
    const std::string& PlayerAltModScoreStr() const { return playerAltModScoreStr; }
    const std::string& PlayerAltModTargetScoreStr() const { return playerAltModTargetScoreStr; }

    void Awake() override;
    void Start() override;
    /// A window may change size at any time: the interface follows every new size.
    void Update() override;

  private:
    void SetUpScreen();
    /// Fits the canvas to the screen as it is now (aspect ratio, tablet, match value).
    void FitCanvasToScreen();
    void ChooseFrameRate();
    void LoadScore();
    void LoadBestScore();
    void PlaceFirstBoard();
    void SpawnFirstThrowingCube();
    void RestoreOrStartBoard();

    std::string playerScoreStr, playerBestScoreStr, playerAltModScoreStr,
        playerAltModTargetScoreStr;
    float aspectRatio = 0.0f;
    bool isTablet = false;
    bool gameLoaded = false;
    // The scene's match value, which a tall screen keeps, and the size last fitted to.
    float sceneMatchWidthOrHeight = -1.0f;
    glm::ivec2 fittedSize{0, 0};
};
