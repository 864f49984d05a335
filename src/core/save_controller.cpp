#include "core/save_controller.h"

#include "core/game_controller.h"
#include "cubes/gameplay.h"
#include "platform/log/log.h"

void SaveController::SaveTheGame() {
    if (GameController* gc = GameController::Instance) {
        if (Gameplay::Instance && Gameplay::Instance->isAlternateMode)
            gc->SaveTheAlternateMode();
        else
            gc->SaveTheGame();
    }
    saveInProgress = false;
}

std::optional<SaveController::Moment> SaveController::Now() const {
    const GameController* gc = GameController::Instance;
    const Gameplay* gp = Gameplay::Instance;
    if (!gc || !gp || !gc->GameLoaded()) return std::nullopt;
    return Moment{gc->PlayerScore, gc->PlayerAltModScore, gp->currentPhase, gp->altModeCurrentPhase,
                  gc->gameOverCount};
}

bool SaveController::UnderTheLoadingScreen() const {
    // While the loading screen still covers the scene the game has not loaded: saving now
    // would overwrite the stored board with an empty one.
    const platform::GameObject* loading = scene().Find("LoadingManager");
    return loading && loading->ActiveInHierarchy();
}

void SaveController::OnEnable() {
    changes_.emplace(scene().Prefs());
}

// Score and phase are stored at every merge; the board they belong to is stored here, in the
// same write, once the frame is through with them. A game over is a save point.
void SaveController::Update() {
    const std::optional<Moment> now = Now();
    bool gameOver = false;
    if (now && now != stored_ && !UnderTheLoadingScreen()) {
        if (stored_) {
            gameOver = now->gameOverCount != stored_->gameOverCount;
            SaveTheGame();
        }
        stored_ = now;
    }
    WriteChanges(gameOver);
}

void SaveController::OnDisable() {
    changes_.reset();
}

void SaveController::WriteChanges(bool sync) {
    if (changes_) {
        changes_.reset();
        changes_.emplace(scene().Prefs());
    }
    if (sync) scene().Prefs().Sync();
}

void SaveController::SaveOnLeaving() {
    if (saveInProgress || !Now() || UnderTheLoadingScreen()) return;
    saveInProgress = true;
    platform::Log::Info("Saving the Game");
    SaveTheGame();
    stored_ = Now();
    WriteChanges(true);
}
