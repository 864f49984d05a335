#pragma once

#include "platform/scene/scene.h"
#include "platform/scene/single_instance.h"

/// Stores the board of the active mode whenever the app loses focus, is paused or quits.
class SaveController : public platform::Component, public platform::SingleInstance<SaveController> {
  public:
    bool saveInProgress = false;

    /// Saves the alternate board in the alternate mode, else the main board.
    void SaveTheGame();

    void Awake() override { RegisterInstance(this); }
    void OnApplicationFocus(bool focused) override {
        if (!focused) SaveOnLeaving();
    }
    void OnApplicationPause(bool paused) override {
        if (paused) SaveOnLeaving();
    }
    void OnApplicationQuit() override { SaveOnLeaving(); }

  private:
    void SaveOnLeaving();
};
