/*
 * Adds points to the score of one mode, stores the result at once and shows it on the Hud. Past
 * its target the alternate mode announces a win, while the main mode raises the best score in
 * memory, in the preferences, online and on the Hud.
 */
#include <limits>

#include "audio/audio_manager.h"
#include "core/game_controller.h"
#include "core/hud.h"
#include "core/number_format.h"
#include "core/score_prefixes.h"
#include "online/online_db_manager.h"

namespace {

// Scores stop at the largest 64-bit value instead of wrapping round to negative ones.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    // The builtin returns true on overflow. That needs two operands of the same sign, so the sign
    // of b tells which limit was passed: the maximum plus 5 stays the maximum.
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min();
}

}  // namespace

void GameController::IncreaseScore(std::int64_t scoreToAdd, bool isAltMode) {
    platform::PreferenceStore& prefs = scene().Prefs();
    Hud* hud = Hud::Current();
    if (isAltMode) {
        PlayerAltModScore = SaturatingAdd(PlayerAltModScore, scoreToAdd);
        // Plain digits are stored because loading parses them back; the dotted form goes only to
        // the label.
        prefs.SetString("PlayerAltModScore", std::to_string(PlayerAltModScore));
        if (hud) hud->ShowScore(true, ConvertScoresToSplitted(PlayerAltModScore));
        // Reaching the target exactly is not enough: with a target of 1000, the win comes at 1001.
        if (PlayerAltModScore > PlayerAltModTargetScore && !isAltModeTargetReached) {
            isAltModeTargetReached = true;
            if (AudioManager* audio = AudioManager::Instance) audio->PlayBestScoreSound();
            if (hud) hud->ShowAltModeWinScreen();
        }
        return;
    }
    PlayerScore = SaturatingAdd(PlayerScore, scoreToAdd);
    prefs.SetString("PlayerScore", std::to_string(PlayerScore));
    if (hud) hud->ShowScore(false, ConvertScoresToSplitted(PlayerScore));
    // In a first game (no stored best) the best is set by the game over, not followed here.
    if (PlayerBestScore <= 0 || PlayerScore <= PlayerBestScore) return;
    // The flag limits only the sound and the effect. The best below keeps following: with a best
    // of 500, a score of 510 makes it 510, and 4 more points make it 514.
    if (!playIncreaseSoundOnce) {
        playIncreaseSoundOnce = true;
        if (AudioManager* audio = AudioManager::Instance) audio->PlayBestScoreSound();
        scene().effects.Celebrate({0.0f, 0.4f, BoardOffset()});
    }
    PlayerBestScore = PlayerScore;
    prefs.SetString("PlayerBestScore", std::to_string(PlayerBestScore));
    if (OnlineDbManager* online = OnlineDbManager::Instance) online->SetScore(PlayerBestScore);
    if (hud)
        hud->ShowBestScore(true, BestScorePrefix(false) + ConvertScoresToSplitted(PlayerBestScore));
}

std::string GameController::TargetScorePrefix() const {
    return TargetScorePrefixFor(InterfaceLanguage());
}

// LoadBestScore passes true for atStart and IncreaseScore passes false.
std::string GameController::BestScorePrefix(bool atStart) const {
    return BestScorePrefixFor(InterfaceLanguage(), atStart);
}
