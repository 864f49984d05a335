#pragma once

#include "core/game_controller.h"
#include "services/ad_controller.h"

/// Starts the game once every controller has started. Created last, so its Start runs after
/// theirs. Until the loading screen exists it also starts the interstitial cooldown, as that
/// screen will: no interstitial in the first 120 s of a run.
class GameStarter : public platform::Component {
  public:
    void Start() override {
        if (AdController::Instance) AdController::Instance->StartInterCooldown();
        if (GameController::Instance) GameController::Instance->LoadGame();
    }
};
