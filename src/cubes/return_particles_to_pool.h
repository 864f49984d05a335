#pragma once

#include "cubes/object_pool_manager.h"

/// Gives a particle effect back to the pool when it has finished playing.
class ReturnParticlesToPool : public platform::Component {
  public:
    void OnParticleSystemStopped() override { ObjectPoolManager::ReturnObjectToPool(gameObject()); }
};
