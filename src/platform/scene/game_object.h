#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/transform.h"

namespace platform {

class Scene;

/// A scene object: a name, a tag, an active flag, a transform and components. Objects are
/// never freed while their scene lives: Destroy() deactivates and marks them, so references
/// held elsewhere can still ask Exists().
class GameObject {
  public:
    GameObject(Scene& scene, std::string name, int id);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag = "Untagged";

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return scene_; }
    /// Unique in its scene, in order of creation.
    int Id() const { return id_; }

    bool ActiveSelf() const { return activeSelf_; }
    /// Active itself, not destroyed, and so is every parent. Kept until one of them changes.
    bool ActiveInHierarchy() const {
        if (activeStale_) RefreshActiveInHierarchy();
        return activeInHierarchy_;
    }
    /// Deactivating disables the components of this object and of everything under it (their
    /// timed tasks end, their bodies leave the physics world); activating enables them again.
    void SetActive(bool active);

    bool Exists() const { return !destroyed_; }
    void Destroy();

    bool CompareTag(const std::string& t) const { return tag == t; }
    void SetParent(GameObject* parent) {
        transform_.SetParent(parent ? &parent->transform() : nullptr);
    }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren() {
        std::vector<T*> out;
        CollectInChildren(out);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    /// Runs the enable hooks of this object's components and its children's (Awake first when
    /// it has not run); used by the scene when an object becomes active.
    void RunEnable();
    void RunDisable();

  private:
    friend class Transform;
    void ParentChanged() { ForgetActiveInHierarchy(); }
    void RefreshActiveInHierarchy() const;
    /// The flag of this object and of everything under it must be worked out again. A stale
    /// object has stale children, so the walk stops at one.
    void ForgetActiveInHierarchy();

    template <class T>
    void CollectInChildren(std::vector<T*>& out) {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (Transform* child : transform_.Children()) child->Owner().CollectInChildren(out);
    }
    void Attach(std::unique_ptr<Component> c);

    Scene& scene_;
    int id_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    mutable bool activeStale_ = true;
    mutable bool activeInHierarchy_ = false;
};

// Read by every component every frame: defined where the object's layout is known.
inline Transform& Component::transform() const {
    return owner_->transform();
}
inline Scene& Component::scene() const {
    return owner_->scene();
}

}  // namespace platform
