#pragma once

#include "online/profile_handler.h"
#include "platform/scene/component.h"
#include "platform/ui/label.h"

/// A label that shows the player's nickname and follows every change of it.
class NameUpdater : public platform::Component {
  public:
    /// Set in the scene.
    ProfileHandler* Handler = nullptr;
    platform::Label* NickNameText = nullptr;

    /// Shows the handler's current name.
    void ChangeNickName();

    void Awake() override;
    void OnDestroy() override;

  private:
    ProfileHandler::UpdateEvent::Subscription subscription_;
};
