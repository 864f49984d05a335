#pragma once

#include <memory>

#include "platform/net/http_client.h"
#include "platform/net/service_config.h"
#include "platform/scene/scene.h"
#include "platform/scene/single_instance.h"

/// The game's link to its online service: where it answers, the web client every online part
/// sends through, and the remote configuration's transport (a GET of the service's
/// configuration). Created first in the scene, so that its Update, which hands the network's
/// answers to the game, runs at the start of every frame before anything reads them.
class OnlineServices : public platform::Component, public platform::SingleInstance<OnlineServices> {
  public:
    platform::net::ServiceConfig config;
    /// Fetch the remote configuration from the service (set in the scene).
    bool fetchRemoteConfig = true;

    platform::net::HttpClient& Http() { return *http_; }

    void Awake() override;
    void Update() override { platform::net::Pump(); }
    void OnDestroy() override;

  private:
    std::unique_ptr<platform::net::HttpClient> http_;
};
