#pragma once

#include <string>

#include "online/flag_decider.h"
#include "platform/net/service_config.h"
#include "platform/scene/scene.h"
#include "ui/settings.h"
#include "ui/ui_controller.h"

/// What the flag handling is given by the scene.
struct FlagSetup {
    std::string dataDir;       ///< where data/countries.txt is
    std::string systemLocale;  ///< the desktop's locale: region fallback and case rules
    platform::net::ServiceConfig config;
    bool online = false;
};

/// The change-flag screen over the settings card (search field, scrolling list, close button),
/// the flag decider that fills and searches it, and the player's flag on the settings' flag
/// button. Hands the screen to Settings, keeping the name screen it has, and the decider to the
/// online record.
FlagDecider& BuildFlagScreen(platform::Scene& scene, UIController& ui, Settings& settings,
                             const FlagSetup& setup);
