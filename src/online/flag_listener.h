#pragma once

#include "online/flag_event.h"
#include "platform/scene/component.h"
#include "platform/ui/image.h"

class FlagDecider;

/// Shows a flag on an image. An image of the player's own flag (IsPlayer) follows the flag
/// event; the leaderboard sets any row's flag through ChangeUIFlagLeaderboard.
class FlagListener : public platform::Component {
  public:
    /// Set in the scene.
    platform::Image* image = nullptr;
    FlagDecider* FlagController = nullptr;
    bool IsPlayer = true;

    /// When enabled: the stored flag, or the default one, if this image shows the player's.
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

    void ChangeUIFlag(const FlagImage& flag);
    void ChangeUIFlagLeaderboard(const FlagImage& flag);

  private:
    void ShowStoredFlag();
};
