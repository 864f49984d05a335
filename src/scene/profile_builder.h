#pragma once

#include <string>

#include "online/online_db_manager.h"
#include "online/profile_handler.h"
#include "platform/scene/scene.h"
#include "ui/settings.h"
#include "ui/ui_controller.h"

/// The change-name screen, hidden, over the settings card: its title, the name as others see
/// it, the field to type a new one, the save and close buttons; and the line on the settings
/// card that shows the player's name.
void BuildNameScreen(UIController& ui);

/// The nickname's handler on the HUD's object, a NameUpdater for each name label, and the
/// change-name screen's buttons bound; the screen is handed to the settings, keeping whatever
/// flag screen they have.
ProfileHandler& CreateProfile(platform::Scene& scene, UIController& ui, Settings& settings,
                              OnlineDbManager& online, const std::string& saveDir);
