// The HUD's restart button: a confirmation that holds the game still, then the game over.

#include "audio/audio_manager.h"
#include "cubes/gameplay.h"
#include "platform/scene/task.h"
#include "ui/ui_controller.h"

namespace {
constexpr double kRetryButtonsGreySeconds = 5.0;

// While a game over runs, the boards are being swapped: a restart then would lay a second new
// board over the first.
bool GameOverRunning() {
    return Gameplay::Instance && Gameplay::Instance->isGameOver;
}
}  // namespace

void UIController::OnRetryLevelButtonPressed() {
    if (GameOverRunning() || !warningPopupScreen) return;
    if (AudioManager* audio = AudioManager::Instance) audio->PlayButtonClickSound();

    screens.Open(*warningPopupScreen);
}

void UIController::OnWarningDeclineButtonPressed() {
    if (AudioManager* audio = AudioManager::Instance) audio->PlayButtonClickSound();
    if (warningPopupScreen) screens.Close(*warningPopupScreen);
}

void UIController::OnWarningAcceptButtonPressed() {
    OnWarningDeclineButtonPressed();  // the click, and the panel closed
    OnRetryLevel();
}

void UIController::OnRetryLevel() {
    if (GameOverRunning()) return;
    for (Button* b : {retryButton, changeModeButton, backButton})
        if (b) b->interactable = false;
    StartCoroutine(EnableRetryButtonAfterDelay());
    Gameplay& gp = *Gameplay::Instance;
    // the alternate board's own game over comes with the alternate mode
    if (!gp.isAlternateMode) StartCoroutine(gp.GameOver());
}

platform::Task UIController::EnableRetryButtonAfterDelay() {
    co_await platform::WaitSeconds(kRetryButtonsGreySeconds);
    for (Button* b : {retryButton, changeModeButton, backButton})
        if (b) b->interactable = true;
}
