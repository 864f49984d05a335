#include "core/game_controller.h"
#include "core/number_format.h"
#include "cubes/gameplay.h"

void GameController::IncreaseScore(std::int64_t scoreToAdd) {
    platform::PreferenceStore& prefs = scene().Prefs();
    if (Gameplay::Instance && Gameplay::Instance->isAlternateMode) {
        PlayerAltModScore += scoreToAdd;
        prefs.SetString("PlayerAltModScore", std::to_string(PlayerAltModScore));
        if (PlayerAltModScore > PlayerAltModTargetScore && !playIncreaseSoundOnce)
            playIncreaseSoundOnce = true;
        return;
    }
    PlayerScore += scoreToAdd;
    prefs.SetString("PlayerScore", std::to_string(PlayerScore));
    // In a first game (no stored best) the best is set by the game over, not followed here.
    if (PlayerBestScore <= 0 || PlayerScore <= PlayerBestScore) return;
    if (!playIncreaseSoundOnce) playIncreaseSoundOnce = true;
    PlayerBestScore = PlayerScore;
    prefs.SetString("PlayerBestScore", std::to_string(PlayerBestScore));
}
