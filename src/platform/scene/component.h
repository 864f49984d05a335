#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "platform/scene/task.h"

namespace platform {

class GameObject;
class Transform;
class Scene;
class BoxCollider;

/// A physics contact as a component sees it: the other body and where they touched.
struct Collision {
    GameObject* other = nullptr;
    BoxCollider* collider = nullptr;  ///< the other body's collider
    glm::vec3 point{0.0f};
};

/// Behaviour attached to a scene object. The scene calls the lifecycle hooks: created (Awake),
/// enabled, started (before its first frame), every frame, physics contact, trigger enter and
/// stay, disabled, destroyed, and the application's focus, pause and quit notifications.
class Component {
  public:
    virtual ~Component() = default;

    GameObject& gameObject() const { return *owner_; }
    // defined in game_object.h
    inline Transform& transform() const;
    inline Scene& scene() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    /// Enabled and on an object that is active in the scene.
    bool IsActiveAndEnabled() const;

    /// Starts a timed task owned by this component's object.
    TaskId StartCoroutine(Task task);
    void StopCoroutine(TaskId id);
    void StopAllCoroutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    /// Every frame. A component that has none of its own is left out of the frame loop after
    /// its first frame, so an override never calls this one.
    virtual void Update() { updates_ = false; }
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnTriggerEnter(BoxCollider&) {}
    virtual void OnTriggerStay(BoxCollider&) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool) {}
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationQuit() {}
    virtual void OnParticleSystemStopped() {}

  private:
    friend class GameObject;
    friend class Scene;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool startQueued_ = false;   // waiting in the scene's list for its Start
    bool updates_ = true;        // false once the empty Update above ran
    uint32_t order_ = 0;         // its place among its object's components
};

}  // namespace platform
