#include "ui/ui_controller.h"

#include "core/game_controller.h"
#include "core/number_format.h"
#include "cubes/gameplay.h"
#include "platform/random/random.h"

using platform::Task;

void UIController::Awake() {
    RegisterInstance(this);
}

std::string UIController::GiveEditedNumberText(int referredPhase) const {
    return ::GiveEditedNumberText(referredPhase);
}

void UIController::Update() {
    // The milestone cooldown runs on real time, also while the game stands still.
    if (!startNewCubeCooldown) return;
    if (newCubeCooldownTime > 0.0f) {
        newCubeCooldownTime -= scene().time.unscaledDeltaTime;
        return;
    }
    newCubeCooldownTime = 0.0f;
    isCooldownOver = true;
    startNewCubeCooldown = false;
}

void UIController::StartNewCubeScreenCooldown(float cdTime) {
    isCooldownOver = false;
    startNewCubeCooldown = true;
    newCubeCooldownTime = cdTime;
}

void UIController::ChangeGameColors() {
    const int n = int(bgColors.size());
    if (n <= 0) return;
    platform::PreferenceStore& prefs = scene().Prefs();
    int index = platform::Random::Range(0, n);
    // never the same theme twice in a row
    if (prefs.HasKey("RandomColor") && prefs.GetInt("RandomColor", 0) == index)
        index = index == n - 1 ? index - 1 : index + 1;
    index = std::clamp(index, 0, n - 1);
    prefs.SetInt("RandomColor", index);

    if (bgImage) bgImage->color = bgColors[size_t(index)];
    if (Gameplay* gp = Gameplay::Instance) {
        ApplyThemeTo(gp->currentPlatform, currentPlatformMaterials, size_t(index));
        ApplyThemeTo(gp->altModeCurrentPlatform, currentAltPlatformMaterials, size_t(index));
    }
}

void UIController::ApplyThemeTo(platform::GameObject* board,
                                std::vector<platform::MaterialRef>& keep, size_t index) {
    if (!board) return;
    auto* renderer = board->GetComponent<platform::MeshRenderer>();
    if (!renderer || renderer->materials.size() < 2) return;
    keep = renderer->materials;
    if (index < platformColorsWalls.size()) keep[0]->color = platformColorsWalls[index];
    if (index < platformColorsGround.size()) keep[1]->color = platformColorsGround[index];
}

void UIController::OnSettingsButtonPressed() {
    if (settingsScreen) settingsScreen->SetActive(true);
    if (GameController::Instance) GameController::Instance->isSettingsPanelOn = true;
}

void UIController::OnLeaderboardButtonPressed() {
    if (leaderboardScreen) leaderboardScreen->SetActive(true);
    if (GameController::Instance) GameController::Instance->isSettingsPanelOn = true;
}

void UIController::OpenInfoPanel() {
    if (infoPopupScreen) infoPopupScreen->SetActive(true);
    scene().time.timeScale = 0.0f;
}

void UIController::CloseInfoPanel() {
    if (infoPopupScreen) infoPopupScreen->SetActive(false);
    scene().time.timeScale = GameController::Instance ? GameController::Instance->TimeScale : 1.0f;
}

void UIController::OnWatchVideoSuccess(const std::string&, const std::string&, const std::string&) {
    GrantReward();
}

void UIController::OnWatchVideoSuccess2(const std::string&, const std::string&) {
    GrantReward();
}

void UIController::GrantReward() {
    // One video raises both reward events; the first grants, the second is dropped.
    if ((GameController::Instance && GameController::Instance->isRescueAdShowing) ||
        prizeGivenAlready)
        return;
    prizeGivenAlready = true;
    const bool color = pressedBuffButtonType == 0;
    const char* key = color ? "ColorCubeCount" : "BombCubeCount";
    Label* label = color ? colorCubeNumberText : bombCubeNumberText;
    platform::PreferenceStore& prefs = scene().Prefs();
    prefs.SetInt(key, prefs.GetInt(key, 1) + 1);
    if (label) label->text = std::to_string(prefs.GetInt(key, 1));
    CheckPowerUpsIcons();
    StartCoroutine(MakeBoolFalseAfterDelay());
}

Task UIController::MakeBoolFalseAfterDelay() {
    co_await platform::WaitSecondsRealtime(1.0);
    prizeGivenAlready = false;
}

void UIController::CheckPowerUpsIcons() {
    auto refresh = [this](const char* key, Label* count, Image* videoMark) {
        const int stock = scene().Prefs().GetInt(key, 1);
        if (count) {
            count->SetActive(stock > 0);
            if (stock > 0) count->text = std::to_string(stock);
        }
        if (videoMark) videoMark->SetActive(stock <= 0);
    };
    refresh("ColorCubeCount", colorCubeNumberText, colorCubeShowAdImg);
    refresh("BombCubeCount", bombCubeNumberText, bombCubeShowAdImg);
}

void UIController::ShowDragging(bool dragging) {
    if (dragText) dragText->SetActive(!dragging);
    if (throwCancelButton) throwCancelButton->SetActive(dragging);
}

void UIController::ShowScore(const std::string& text) {
    if (playerScoreUIText) playerScoreUIText->text = text;
}

void UIController::ShowBestScore(bool shown, const std::string& text) {
    if (bestScoreParent) bestScoreParent->SetActive(shown);
    if (shown && playerBestScoreUIText) playerBestScoreUIText->text = text;
    // The score moves down under the best score when there is one.
    if (playerScoreUIText) playerScoreUIText->anchoredPosition = {0.0f, shown ? -45.0f : -3.0f};
}

std::vector<std::pair<std::string, platform::Widget*>> UIController::WidgetFields() const {
    return {{"bgImage", bgImage},
            {"settingsScreen", settingsScreen},
            {"leaderboardScreen", leaderboardScreen},
            {"rescueScreen", rescueScreen},
            {"mainUI", mainUI},
            {"playerScoreUIText", playerScoreUIText},
            {"bestScoreParent", bestScoreParent},
            {"playerBestScoreUIText", playerBestScoreUIText},
            {"throwCancelButton", throwCancelButton},
            {"changeModeButton", changeModeButton},
            {"retryButton", retryButton},
            {"settingsButton", settingsButton},
            {"leaderboardButton", leaderboardButton},
            {"noAdsButton", noAdsButton},
            {"dragText", dragText},
            {"colorCubeButton", colorCubeButton},
            {"bombCubeButton", bombCubeButton},
            {"colorCubeCancelImg", colorCubeCancelImg},
            {"colorCubeNumberText", colorCubeNumberText},
            {"colorCubeShowAdImg", colorCubeShowAdImg},
            {"bombCubeCancelImg", bombCubeCancelImg},
            {"bombCubeNumberText", bombCubeNumberText},
            {"bombCubeShowAdImg", bombCubeShowAdImg},
            {"warningPopupScreen", warningPopupScreen},
            {"infoPopupScreen", infoPopupScreen},
            {"alternateModeUI", alternateModeUI},
            {"targetScoreText", targetScoreText},
            {"scoreText", scoreText},
            {"backButton", backButton},
            {"winScreen", winScreen},
            {"winPanel", winPanel},
            {"winScreenTargetScoreTxt", winScreenTargetScoreTxt},
            {"newCubeScreen", newCubeScreen},
            {"newCubePanel", newCubePanel},
            {"newCubeNumberText", newCubeNumberText},
            {"withPrizePanel", withPrizePanel},
            {"checkpointPanel", checkpointPanel},
            {"prizeMiddlePanel", prizeMiddlePanel},
            {"messageMiddlePanel", messageMiddlePanel},
            {"prizeImage", prizeImage},
            {"prizePanelMessageText", prizePanelMessageText},
            {"firstCubeImage", firstCubeImage},
            {"secondCubeImage", secondCubeImage},
            {"firstCubeNumberText", firstCubeNumberText},
            {"secondCubeNumberText", secondCubeNumberText},
            {"checkpointMsgText", checkpointMsgText},
            {"checkpointPrizeParent", checkpointPrizeParent},
            {"checkpointPrizeImage", checkpointPrizeImage}};
}

platform::Widget* UIController::FindWidget(const std::string& nameOrPath) const {
    for (const auto& [name, widget] : WidgetFields())
        if (name == nameOrPath) return widget;
    return canvas ? canvas->FindPath(nameOrPath) : nullptr;
}
