/*
 * Decides when the hooks of components run as objects are built, switched on and off, reparented
 * and destroyed. Awake comes once, before the first OnEnable; OnEnable and OnDisable then
 * alternate, tracked by enableCalled_, and Start is left to the scene's queue. While the scene is
 * constructing, hooks are queued there instead of run here. Whether an object is active depends on
 * its parents, so the answer is cached and dropped down the tree when something changes.
 */
#include "platform/scene/game_object.h"

#include "platform/scene/scene.h"

namespace platform {

bool Component::IsActiveAndEnabled() const {
    return enabled_ && owner_->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Only the flag is recorded here; RunEnable or the scene's FlushHooks reads it later, when the
    // object is active and built.
    if (!owner_->ActiveInHierarchy() || scene().Constructing()) return;
    if (enabled && !enableCalled_) {
        // Set before the hook, so that if OnEnable deactivates its own object, RunDisable still
        // pairs it with an OnDisable.
        enableCalled_ = true;
        OnEnable();
        scene().QueueStart(*this);
    } else if (!enabled && enableCalled_) {
        enableCalled_ = false;
        OnDisable();
    }
}

TaskId Component::StartCoroutine(Task task) {
    if (!owner_->ActiveInHierarchy()) return 0;  // an inactive object runs no tasks
    Scene& s = scene();
    return s.Tasks().Start(owner_, std::move(task), s.time.time, s.time.unscaledTime);
}

void Component::StopCoroutine(TaskId id) {
    scene().Tasks().Stop(id);
}
void Component::StopAllCoroutines() {
    // Tasks are filed under the object, so this also ends those its other components started.
    scene().Tasks().StopAll(owner_);
}

GameObject::GameObject(Scene& scene, std::string n, int id)
    : name(std::move(n)), scene_(scene), id_(id), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::RefreshActiveInHierarchy() const {
    const Transform* p = transform_.Parent();
    // Asking the parent refreshes its flag first, so a cached true rests on fresh ancestors. An
    // object that is off by itself is false without asking.
    activeInHierarchy_ = activeSelf_ && !destroyed_ && (!p || p->Owner().ActiveInHierarchy());
    activeStale_ = false;
}

void GameObject::ForgetActiveInHierarchy() {
    if (activeStale_) return;
    activeStale_ = true;
    for (Transform* child : transform_.Children()) child->Owner().ForgetActiveInHierarchy();
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    c->owner_ = this;
    // The place on the object; the scene sorts updates by object id, then by this.
    c->order_ = static_cast<uint32_t>(components_.size());
    Component& ref = *c;
    components_.push_back(std::move(c));
    if (scene_.Constructing()) {
        scene_.QueueHooks(ref);
        return;
    }
    if (!ActiveInHierarchy()) return;  // Awake waits for the first activation
    ref.awoken_ = true;
    ref.Awake();
    // Tested again because Awake may have disabled the component, deactivated the object or
    // already caused OnEnable to run.
    if (ref.enabled_ && ActiveInHierarchy() && !ref.enableCalled_) {
        ref.enableCalled_ = true;
        ref.OnEnable();
        scene_.QueueStart(ref);
    }
}

void GameObject::SetActive(bool active) {
    if (active == activeSelf_ || destroyed_) return;
    // Read before the flag changes: under an inactive parent both this and the later answer are
    // false, and no hooks run.
    const bool wasActive = ActiveInHierarchy();
    activeSelf_ = active;
    ForgetActiveInHierarchy();
    if (wasActive && !active) RunDisable();
    if (!wasActive && ActiveInHierarchy()) RunEnable();
}

void GameObject::RunEnable() {
    if (!ActiveInHierarchy()) return;
    if (scene_.Constructing()) {
        for (auto& c : components_) scene_.QueueHooks(*c);
    } else {
        // Walked by index since a hook may add components and move the vector's storage. Every
        // component here is awake before the first OnEnable of this pass.
        for (size_t i = 0; i < components_.size(); ++i) {
            Component& c = *components_[i];
            if (!c.awoken_) {
                c.awoken_ = true;
                c.Awake();
            }
        }
        for (size_t i = 0; i < components_.size(); ++i) {
            Component& c = *components_[i];
            if (c.enabled_ && !c.enableCalled_ && ActiveInHierarchy()) {
                c.enableCalled_ = true;
                c.OnEnable();
                scene_.QueueStart(c);
            }
        }
    }
    for (Transform* child : transform_.Children())
        if (child->Owner().ActiveSelf()) child->Owner().RunEnable();
}

void GameObject::RunDisable() {
    scene_.Tasks().StopAll(this);
    for (auto& c : components_) {
        if (c->enableCalled_) {
            c->enableCalled_ = false;
            c->OnDisable();
        }
    }
    for (Transform* child : transform_.Children())
        if (child->Owner().ActiveSelf()) child->Owner().RunDisable();
}

void GameObject::Destroy() {
    if (destroyed_) return;
    // Disabling comes first, then children go before this object's own OnDestroy. The mark is set
    // last, so Exists() is still true inside those hooks.
    if (ActiveInHierarchy()) RunDisable();
    for (Transform* child : transform_.Children()) child->Owner().Destroy();
    for (auto& c : components_)
        if (c->awoken_) c->OnDestroy();
    destroyed_ = true;
    ForgetActiveInHierarchy();
}

}  // namespace platform
