#pragma once

#include "platform/scene/game_object.h"

namespace platform {

/// Class-wide `Instance` of a scene controller. The first copy created registers; a second
/// copy removes its object from the scene. The reference is cleared with its object, so it
/// never outlives its scene.
template <class T>
class SingleInstance {
  public:
    static inline T* Instance = nullptr;

  protected:
    /// Call from Awake; false means this copy removed itself and must do nothing more.
    bool RegisterInstance(T* self) {
        if (Instance && Instance != self) {
            self->gameObject().Destroy();
            return false;
        }
        Instance = self;
        return true;
    }
    ~SingleInstance() {
        if (Instance == static_cast<T*>(this)) Instance = nullptr;
    }
};

}  // namespace platform
