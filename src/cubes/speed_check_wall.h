#pragma once

#include "platform/scene/physics_components.h"

/// A volume across the board that pushes on towards the far end any settled cube crossing it
/// too slowly along the board, one rolling back towards the player included.
class SpeedCheckWall : public platform::Component {
  public:
    /// The lowest speed along z a settled cube may cross with and not be pushed (m/s).
    float velocityLimit = 1.5f;

    void OnTriggerEnter(platform::BoxCollider& other) override;
};
