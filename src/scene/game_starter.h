#pragma once

#include "core/game_controller.h"

/// Starts the game once every controller has started. Created last, so its Start runs after
/// theirs.
class GameStarter : public platform::Component {
  public:
    void Start() override {
        if (GameController::Instance) GameController::Instance->LoadGame();
    }
};
