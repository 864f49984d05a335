#pragma once

#include "core/game_controller.h"
#include "services/ad_controller.h"

/// Starts the game at once, without the loading screen (tests of the game itself), once every
/// controller has started: created last, so its Start runs after theirs. It starts the
/// interstitial cooldown as the loading screen does: no interstitial in the first 120 s.
class GameStarter : public platform::Component {
  public:
    void Start() override {
        if (AdController::Instance) AdController::Instance->StartInterCooldown();
        if (GameController::Instance) GameController::Instance->LoadGame();
    }
};
