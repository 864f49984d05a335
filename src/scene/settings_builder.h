#pragma once

#include <string>
#include <vector>

#include "platform/scene/scene.h"
#include "ui/settings.h"
#include "ui/ui_controller.h"

/// The settings screen's widgets, hidden, under `root`: the card with its title (which hides
/// the admin button), room at the top for the sound, music and vibration rows, the
/// frame-rate dropdown, the language, name, flag, rate and other-games buttons and the close
/// button; then the language list, the other-games list and the admin panel over the card.
void BuildSettingsScreen(UIController& ui, platform::Widget& root);

/// What the settings screen links to, from the build configuration.
struct SettingsLinks {
    std::string storeDetailsLink;
    std::string packageId;
    std::vector<std::string> otherGamesLinks;
};

/// Creates the Settings component over the screen that BuildSettingsScreen made and binds
/// the screen's buttons to it. The name and flag screens come later (SetProfileScreens).
Settings& CreateSettings(platform::Scene& scene, UIController& ui, const SettingsLinks& links);
