// The language list: picking a language relabels the keyed labels at once and rebuilds the
// two score labels the game writes itself.

#include "audio/audio_manager.h"
#include "core/game_controller.h"
#include "core/number_format.h"
#include "core/score_prefixes.h"
#include "core/text_values.h"
#include "platform/localization/localization.h"
#include "platform/log/log.h"
#include "ui/languages.h"
#include "ui/settings.h"
#include "ui/ui_controller.h"

namespace {

// A stored score as a number; a damaged one is logged and read as `fallback`.
std::int64_t StoredScore(platform::PreferenceStore& prefs, const char* key,
                         const std::string& fallback) {
    // A missing key yields the fallback text, which is then parsed like a stored score, so a new
    // player causes no error log.
    const std::string text = prefs.GetString(key, fallback);
    if (const std::optional<std::int64_t> v = ParseInt64(text)) return *v;
    platform::Log::Error(std::string("Stored ") + key + " is not a number: \"" + text +
                         "\"; showing " + fallback);
    // The fallback is text too; should it not parse either, the score reads as 0.
    return ParseInt64(fallback).value_or(0);
}

// The best-score label is shown in the main HUD, also while the alternate mode's HUD stands in
// its place: it is seen again as soon as the player goes back.
bool BestScoreShown(const UIController& ui) {
    for (const platform::Widget* w = ui.playerBestScoreUIText; w; w = w->Parent()) {
        if (w == ui.mainUI) return true;
        if (!w->ActiveSelf()) return false;
    }
    return ui.playerBestScoreUIText && ui.playerBestScoreUIText->Shown();
}

}  // namespace

void Settings::OnSelectLanguage(int index) {
    if (AudioManager* audio = AudioManager::Instance) audio->PlayButtonClickSound();
    if (index >= 0 && index < int(kLanguageNames.size()))
        platform::Localization::SetCurrentLanguage(kLanguageNames[size_t(index)]);
    const std::string& language = platform::Localization::CurrentLanguage();
    platform::PreferenceStore& prefs = scene().Prefs();
    prefs.SetString("Language", language);

    if (UIController* ui = UIController::Instance) {
        if (BestScoreShown(*ui)) {
            const std::int64_t best = StoredScore(prefs, "PlayerBestScore", "0");
            ui->playerBestScoreUIText->text =
                BestScorePrefixFor(language, true) + ConvertScoresToSplitted(best);
        }
        if (ui->targetScoreText && ui->targetScoreText->Shown()) {
            const std::string fallback = std::to_string(
                GameController::Instance ? GameController::Instance->PlayerAltModTargetScore : 0);
            const std::int64_t target = StoredScore(prefs, "PlayerAltModTargetScore", fallback);
            ui->targetScoreText->text = TargetScorePrefixFor(language) + std::to_string(target);
        }
    }
    Show(SelectLanguageScreen, false);
}
