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

void SaveController::SaveOnLeaving() {
    if (saveInProgress) return;
    // While the loading screen still covers the scene the game has not loaded: saving now
    // would overwrite the stored board with an empty one.
    if (platform::GameObject* loading = scene().Find("LoadingManager"))
        if (loading->ActiveInHierarchy()) return;
    if (!GameController::Instance || !GameController::Instance->GameLoaded()) return;
    saveInProgress = true;
    platform::Log::Info("Saving the Game");
    SaveTheGame();
}
