#pragma once

#include <string>

#include "platform/scene/scene.h"
#include "platform/ui/image.h"
#include "platform/ui/panel.h"

/// The loading screen over the game scene at every start: it counts the opening, seeds and
/// fetches the remote configuration, plays its five-second bar, and then starts the game, or
/// shows the forced-update screen when the configuration asks for a newer build.
class LoadingManager : public platform::Component {
  public:
    platform::Image* loadingSliderForeground = nullptr;
    platform::Panel* forceUpdateScreen = nullptr;
    /// The whole loading screen, hidden with it when the game starts.
    platform::Widget* loadingScreen = nullptr;
    /// This build's version code, and the store page the update button opens (set in the
    /// scene from the build configuration).
    int bundleVersionCode = 10;
    std::string storeLink;

    void UpdateButtonPressed();

    void Awake() override;
    void Start() override;

  private:
    void StartRemoteConfig();
    void StartDecision();
    void VersionCheck();
    void StartGame();
};
