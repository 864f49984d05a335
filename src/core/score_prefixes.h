#pragma once

#include <string>

/// The text before the best score on the HUD in an interface language ("English", "Turkish",
/// "Spanish", "Portuguese", "Korean", "Japanese"; any other name reads as English). The
/// at-start texts are shown when the game starts or the language changes, the during-play
/// texts for a new best and after a game over; they differ in Spanish and Portuguese only.
std::string BestScorePrefixFor(const std::string& language, bool atStart);
/// The text before the alternate mode's target.
std::string TargetScorePrefixFor(const std::string& language);
