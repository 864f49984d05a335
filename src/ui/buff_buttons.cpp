// The two buff buttons of the HUD: take a bomb or a color cube as the throwing cube, cancel it
// with a second press, or with an empty stock ask for a video that earns one.

#include "audio/audio_manager.h"
#include "cubes/cube_controller.h"
#include "cubes/gameplay.h"
#include "cubes/object_pool_manager.h"
#include "services/ad_controller.h"
#include "ui/ui_controller.h"

using platform::Task;

namespace {
// OpenButtonsAfterDelay's index: which buttons wake up again.
constexpr int kColorButton = 0;
constexpr int kBombButton = 1;
constexpr int kBothButtons = 2;
constexpr double kButtonRest = 1.0;
}  // namespace

void UIController::OnColorCubeButtonPressed() {
    OnBuffButtonPressed(false);
}

void UIController::OnBombCubeButtonPressed() {
    OnBuffButtonPressed(true);
}

void UIController::OnBuffButtonPressed(bool isBomb) {
    if (AudioManager* audio = AudioManager::Instance) audio->PlayButtonClickSound();
    Gameplay& gp = *Gameplay::Instance;
    Board board = gp.ActiveBoard();
    const char* stockKey = isBomb ? "BombCubeCount" : "ColorCubeCount";
    Image* cancelMark = isBomb ? bombCubeCancelImg : colorCubeCancelImg;

    if (CubeController* current = board.throwingCube) {
        if (isBomb ? current->isBombCube : current->isColorCube) {
            // a second press takes the buff cube back; nothing is used up
            ObjectPoolManager::ReturnObjectToPool(current->gameObject());
            board.throwingCube = nullptr;
            gp.SpawnNewCube(board.isAltMode);
            StartCoroutine(OpenButtonsAfterDelay(kBothButtons, kButtonRest));
            if (cancelMark) cancelMark->SetActive(false);
            return;
        }
        if (scene().Prefs().GetInt(stockKey, 1) <= 0) {
            AskForBuffVideo(isBomb);
            return;
        }
        ObjectPoolManager::ReturnObjectToPool(current->gameObject());
        board.throwingCube = nullptr;
    } else if (gp.spawningNewCube) {
        return;  // the next cube is on its way
    }

    gp.SpawnBuffCube(board.isAltMode, isBomb);
    // only this button wakes up again, to cancel
    SetBuffButtonsInteractable(false);
    StartCoroutine(OpenButtonsAfterDelay(isBomb ? kBombButton : kColorButton, kButtonRest));
    if (cancelMark) cancelMark->SetActive(true);
}

void UIController::AskForBuffVideo(bool isBomb) {
    pressedBuffButtonType = isBomb ? 1 : 0;
    AdController* ads = AdController::Instance;
    if (ads && !ads->NoAds) {
        ads->ShowRewarded();
        return;
    }
    const char* stockKey = isBomb ? "BombCubeCount" : "ColorCubeCount";
    platform::PreferenceStore& prefs = scene().Prefs();
    prefs.SetInt(stockKey, prefs.GetInt(stockKey, 1) + 1);
    CheckPowerUpsIcons();
}

void UIController::SetBuffButtonsInteractable(bool interactable) {
    for (Button* b : {colorCubeButton, bombCubeButton})
        if (b) b->interactable = interactable;
}

Task UIController::OpenButtonsAfterDelay(int index, double openDelay) {
    if (index == kBothButtons) SetBuffButtonsInteractable(false);
    co_await platform::WaitSeconds(openDelay);
    if (index == kBothButtons) SetBuffButtonsInteractable(true);
    if (index == kBombButton && bombCubeButton) bombCubeButton->interactable = true;
    if (index == kColorButton && colorCubeButton) colorCubeButton->interactable = true;
}

void UIController::OpenButtons(int i) {
    StartCoroutine(OpenButtonsAfterDelay(i, kButtonRest));
}

void UIController::OnBuffCubeThrown(bool isBomb) {
    if (Image* mark = isBomb ? bombCubeCancelImg : colorCubeCancelImg) mark->SetActive(false);
    SetBuffButtonsInteractable(false);
    OpenButtons(kBothButtons);
}

void UIController::ResetBuffButtons() {
    for (Image* mark : {colorCubeCancelImg, bombCubeCancelImg})
        if (mark) mark->SetActive(false);
    SetBuffButtonsInteractable(true);
}
