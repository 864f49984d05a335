#pragma once

#include "scene/scene_data.h"
#include "ui/ui_controller.h"

/// Lays out the main screen in reference pixels (1080 x 1920, portrait) and hands every
/// widget to the controller: the top bar with the scores and the top buttons, the buttons
/// under it at the left, the throw-cancel button at the right, the drag hint and the two buff
/// buttons at the bottom, and the screens that open over the game. Every text a player reads
/// carries its translation key; the game's fonts are registered here.
void BuildHud(UIController& ui, platform::Canvas& canvas, platform::Canvas& background,
              const std::vector<Theme>& themes);
