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

// A button that does nothing now is greyed as a whole, its caption too, so that the player
// sees it before pressing.
constexpr float kUnavailableAlpha = 0.4f;
void SetAvailable(platform::Button* b, bool available) {
    if (!b) return;
    b->interactable = available;
    b->alpha = available ? 1.0f : kUnavailableAlpha;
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
    for (Button* b : {retryButton, altModeRetryButton}) SetAvailable(b, false);
    retryButtonsResting = true;  // the mode buttons follow in UpdateModeButtons
    UpdateModeButtons();
    StartCoroutine(EnableRetryButtonAfterDelay());
    Gameplay& gp = *Gameplay::Instance;
    if (gp.isAlternateMode)
        StartCoroutine(gp.AltModeGameOver(false));
    else
        StartCoroutine(gp.GameOver());
}

platform::Task UIController::EnableRetryButtonAfterDelay() {
    co_await platform::WaitSeconds(kRetryButtonsGreySeconds);
    for (Button* b : {retryButton, altModeRetryButton}) SetAvailable(b, true);
    retryButtonsResting = false;
    UpdateModeButtons();
}

void UIController::UpdateModeButtons() {
    const Gameplay* gp = Gameplay::Instance;
    // Grey while a switch would be refused, so that the player sees it before pressing.
    const bool available = !retryButtonsResting && gp && (gp->CanChangeMode() || gp->isModChanging);
    for (Button* b : {changeModeButton, backButton}) SetAvailable(b, available);
}
