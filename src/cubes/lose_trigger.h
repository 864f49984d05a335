#pragma once

#include "platform/scene/physics_components.h"

/// The lose line across a board near the player's end: a settled cube inside it ends the game.
/// Its trigger volume is its armed state: it disarms itself when it fires, and arms again each
/// time its board is taken from the pool.
class LoseTrigger : public platform::Component {
  public:
    /// 0 on the main board's line, 1 on the alternate board's (set in the scene).
    int platformType = 0;

    bool Armed() const;
    /// Switches the trigger volume on again (a board taken from the pool, a rescue).
    void Arm();

    void OnEnable() override;
    void OnTriggerEnter(platform::BoxCollider& other) override { LoseRule(other, false); }
    void OnTriggerStay(platform::BoxCollider& other) override { LoseRule(other, true); }

  private:
    void LoseRule(platform::BoxCollider& other, bool stay);
    platform::BoxCollider* Volume() const;
};
