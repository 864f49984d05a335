#pragma once

#include "platform/ui/widget.h"
#include "ui/ui_controller.h"

/// The game's font assets: Noto Sans for Latin script and Noto Sans CJK for Japanese and
/// Korean, each in two variants (0 regular, 1 bold) whose names end with their number, as
/// the font switch expects; and one bold face per script without a number, for texts that
/// keep their script whatever the language (the language list's native names). Fills
/// UIController's three lists and registers every asset.
void RegisterGameFonts(UIController& ui);

/// The names of the fixed-script assets (no variant number: a language change leaves them).
inline constexpr const char* kFixedLatinFont = "NotoSans-Bold";
inline constexpr const char* kFixedJapaneseFont = "NotoSansCJKjp-Bold";
inline constexpr const char* kFixedKoreanFont = "NotoSansCJKkr-Bold";

/// Every label under `root` that names no font starts in the Latin variant of its weight,
/// so that the font switch can move it to another script.
void GiveLabelsTheirFonts(platform::Widget& root, const UIController& ui);
