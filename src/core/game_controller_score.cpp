#include "core/game_controller.h"
#include "core/number_format.h"
#include "core/score_prefixes.h"
#include "cubes/gameplay.h"
#include "ui/ui_controller.h"

void GameController::IncreaseScore(std::int64_t scoreToAdd) {
    platform::PreferenceStore& prefs = scene().Prefs();
    if (Gameplay::Instance && Gameplay::Instance->isAlternateMode) {
        PlayerAltModScore += scoreToAdd;
        prefs.SetString("PlayerAltModScore", std::to_string(PlayerAltModScore));
        if (UIController::Instance && UIController::Instance->scoreText)
            UIController::Instance->scoreText->text = ConvertScoresToSplitted(PlayerAltModScore);
        if (PlayerAltModScore > PlayerAltModTargetScore && !playIncreaseSoundOnce)
            playIncreaseSoundOnce = true;
        return;
    }
    PlayerScore += scoreToAdd;
    prefs.SetString("PlayerScore", std::to_string(PlayerScore));
    if (UIController::Instance)
        UIController::Instance->ShowScore(ConvertScoresToSplitted(PlayerScore));
    // In a first game (no stored best) the best is set by the game over, not followed here.
    if (PlayerBestScore <= 0 || PlayerScore <= PlayerBestScore) return;
    if (!playIncreaseSoundOnce) playIncreaseSoundOnce = true;
    PlayerBestScore = PlayerScore;
    prefs.SetString("PlayerBestScore", std::to_string(PlayerBestScore));
    if (UIController::Instance)
        UIController::Instance->ShowBestScore(
            true, BestScorePrefix(false) + ConvertScoresToSplitted(PlayerBestScore));
}

std::string GameController::TargetScorePrefix() const {
    return TargetScorePrefixFor(interfaceLanguage);
}

std::string GameController::BestScorePrefix(bool atStart) const {
    return BestScorePrefixFor(interfaceLanguage, atStart);
}
