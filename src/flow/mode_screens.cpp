// The HUD's side of the alternate mode (the mode buttons, the top HUD swap, the win screen) and
// of the rescue offer.

#include "audio/audio_manager.h"
#include "core/game_controller.h"
#include "cubes/cube_controller.h"
#include "cubes/gameplay.h"
#include "flow/rescue.h"
#include "platform/scene/tweens.h"
#include "ui/ui_controller.h"

using platform::Ease;
using platform::Task;

namespace {
constexpr double kTopButtonsRest = 2.0;
constexpr float kRevealSeconds = 2.7f;  // the switch locks the throw this long
constexpr double kWinScreenDelay = 0.3;
constexpr float kWinPop = 1.1f;
constexpr int kWinGrant = 2;
}  // namespace

// Opens the whole rescue offer, not just a timer: `Rescue::Open` shows the screen and starts its
// own countdown task.
void UIController::StartCountdown() {
    if (Rescue::Instance) Rescue::Instance->Open();
}

// One handler works in both directions, since the current mode, not the button pressed, picks the
// coroutine.
void UIController::OnChangeModeButtonPressed() {
    Gameplay& gp = *Gameplay::Instance;
    if (!gp.CanChangeMode()) return;  // the button is grey then
    if (AudioManager* audio = AudioManager::Instance) audio->PlayButtonClickSound();
    StartCoroutine(gp.isAlternateMode ? gp.ChangeToNormalMode() : gp.ChangeToAlternateMode());
}

// Swaps the top HUD and holds `isModChanging` for the length of the reveal. Each way out has to
// clear that flag: at once when there is no button to reveal, otherwise when the tween completes.
void UIController::ChangeTopUI(bool openAltMode) {
    StartCoroutine(OpenButtonsAfterDelay(2, kTopButtonsRest));
    StartCoroutine(CloseAndOpenTopPanelButtons());
    Gameplay& gp = *Gameplay::Instance;
    if (alternateModeUI) alternateModeUI->SetActive(openAltMode);
    if (mainUI) mainUI->SetActive(!openAltMode);
    gp.isModChanging = true;
    if (openAltMode && scoreText && GameController::Instance)
        scoreText->text = std::to_string(GameController::Instance->PlayerAltModScore);
    Button* reveal = openAltMode ? backButton : changeModeButton;
    if (!reveal) {
        gp.isModChanging = false;
        return;
    }
    // The button grows in once the switch is over; the throw stays locked until then.
    const glm::vec2 shown = reveal->localScale.x > 0.0f ? reveal->localScale : glm::vec2(1.0f);
    // `shown` has to be read before this line. A button found at scale 0, as when an earlier
    // reveal was cut short, comes back at 1 instead of staying invisible.
    reveal->localScale = {0.0f, 0.0f};
    // The tween serves as a timer: it grows only to 0.001, so a 100-pixel button is still 0.1
    // pixel wide after 2.7 seconds, and the completion step brings it to full size in one go.
    platform::TweenFloat(reveal, 0.0f, 0.001f, kRevealSeconds, [reveal](float s) {
        reveal->localScale = {s, s};
    }).OnComplete([reveal, shown] {
        reveal->localScale = shown;
        if (Gameplay::Instance) Gameplay::Instance->isModChanging = false;
    });
}

Task UIController::CloseAndOpenTopPanelButtons() {
    for (Button* b : {settingsButton, retryButton, altModeRetryButton, noAdsButton})
        if (b) b->interactable = false;
    co_await platform::WaitSeconds(kTopButtonsRest);
    for (Button* b : {settingsButton, retryButton, altModeRetryButton, noAdsButton})
        if (b) b->interactable = true;
}

// A negative theme index becomes 0 before the cast; cast directly, -1 would turn into the largest
// `size_t`.
void UIController::PaintAltBoard(int themeIndex) {
    if (Gameplay* gp = Gameplay::Instance)
        ApplyThemeTo(gp->altModeCurrentPlatform, currentAltPlatformMaterials,
                     size_t(std::max(0, themeIndex)));
}

void UIController::ShowAltModeWinScreen() {
    StartCoroutine(ShowAltModeWinScreenAfterDelay());
}

Task UIController::ShowAltModeWinScreenAfterDelay() {
    co_await platform::WaitSeconds(kWinScreenDelay);
    Gameplay& gp = *Gameplay::Instance;
    // A drag still held when the win arrives is ended first, so that the cube does not stay in
    // hand under the win screen; it slides back to x = 0.
    if (CubeController* cube = gp.altModeCurrentCube; cube && cube->isHolding) {
        cube->isHolding = false;
        ShowDragging(false);
        platform::MoveX(cube->gameObject(), 0.0f, 0.2f).SetEase(Ease::InOutQuad);
    }
    if (AudioManager* audio = AudioManager::Instance) audio->PlaySpecialCombosSound();
    if (!winScreen) co_return;
    screens.Open(*winScreen);  // freezes the game and locks the throw
    winPanel->localScale = {0.0f, 0.0f};
    if (winScreenTargetScoreTxt && GameController::Instance)
        winScreenTargetScoreTxt->text =
            std::to_string(GameController::Instance->PlayerAltModTargetScore);
    Panel* panel = winPanel;
    // Real time is needed because opening the screen froze the game. The panel settles at 1.1, not
    // 1, and OutBack carries it a little past that on the way.
    platform::TweenFloat(panel, 0.0f, kWinPop, 0.3f,
                         [panel](float s) {
                             panel->localScale = {s, s};
                         })
        .SetEase(Ease::OutBack)
        .SetUpdateUnscaled();
}

void UIController::OnWinScreenGetButtonPressed() {
    if (AudioManager* audio = AudioManager::Instance) audio->PlayButtonClickSound();
    if (winScreen) screens.Close(*winScreen);
    platform::PreferenceStore& prefs = scene().Prefs();
    for (const auto& [key, label] : {std::pair{"ColorCubeCount", colorCubeNumberText},
                                     std::pair{"BombCubeCount", bombCubeNumberText}}) {
        // A key never saved counts as a stock of 1, so the first grant stores 3; a saved 4 becomes
        // 6.
        const int stock = prefs.GetInt(key, 1) + kWinGrant;
        prefs.SetInt(key, stock);
        if (label) label->text = std::to_string(stock);
    }
    CheckPowerUpsIcons();
    if (Gameplay::Instance) Gameplay::Instance->AltModeWin();
}
