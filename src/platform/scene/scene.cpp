#include "platform/scene/scene.h"

#include <algorithm>
#include <stdexcept>

#include "platform/log/callback_guard.h"
#include "platform/log/log.h"
#include "platform/scene/physics_components.h"

namespace platform {
namespace {
Scene* gCurrent = nullptr;
// A slow frame runs at most this many physics steps; the rest of the time is dropped, so a
// stall never snowballs into ever longer frames.
constexpr int kMaxStepsPerFrame = 8;

// Runs one hook of a component inside the engine's boundary: what it throws is logged with the
// object's name and the frame goes on.
template <class F>
void Guarded(const Component& c, F&& hook) {
    RunGuarded([&c] { return "a component of \"" + c.gameObject().name + "\""; },
               std::forward<F>(hook));
}
}  // namespace

Scene::Scene(std::unique_ptr<PreferenceStore> prefs)
    : prefs_(prefs ? std::move(prefs) : std::make_unique<PreferenceStore>(":memory:")),
      physics_(glm::vec3(0.0f, -9.81f, 0.0f)) {
    // Room for a busy board's contacts, so that delivering them never allocates mid-game.
    contactScratch_.reserve(256);
    colliders_.reserve(512);
    pendingStart_.reserve(256);
    startBatch_.reserve(256);
    triggerScratch_.reserve(256);
    updaters_.reserve(1024);
    newUpdaters_.reserve(256);
    gCurrent = this;
}

Scene::~Scene() {
    tasks_.Clear();
    tweens_.Clear();
    for (auto& o : objects_)
        if (o->Exists()) o->Destroy();
    objects_.clear();  // components may still reach the scene while they go
    if (gCurrent == this) gCurrent = nullptr;
}

Scene& Scene::Current() {
    if (!gCurrent) throw std::logic_error("no current scene");
    return *gCurrent;
}

bool Scene::HasCurrent() {
    return gCurrent != nullptr;
}

GameObject& Scene::CreateObject(const std::string& name) {
    objects_.push_back(std::make_unique<GameObject>(*this, name, int(objects_.size()) + 1));
    return *objects_.back();
}

GameObject& Scene::Instantiate(const Template& t, glm::vec3 position, glm::quat rotation,
                               GameObject* parent) {
    GameObject* obj;
    {
        Construction building(*this);
        obj = &CreateObject(t.name + "(Clone)");
        if (t.build) t.build(*obj);
        obj->transform().SetPosition(position);
        obj->transform().SetRotation(rotation);
        if (parent) obj->SetParent(parent);
    }
    return *obj;
}

GameObject* Scene::Find(const std::string& name) const {
    for (auto& o : objects_)
        if (o->Exists() && o->name == name) return o.get();
    return nullptr;
}

Scene::Construction::~Construction() {
    if (--scene_.constructionDepth_ == 0) scene_.FlushHooks();
}

void Scene::QueueHooks(Component& c) {
    pendingHooks_.push_back(&c);
}
void Scene::QueueStart(Component& c) {
    if (c.started_ || c.startQueued_) return;
    c.startQueued_ = true;
    pendingStart_.push_back(&c);
}

void Scene::FlushHooks() {
    std::vector<Component*> batch;
    batch.swap(pendingHooks_);
    std::erase(batch, nullptr);
    for (Component* c : batch) {
        if (!c->awoken_ && c->gameObject().ActiveInHierarchy()) {
            c->awoken_ = true;
            Guarded(*c, [c] { c->Awake(); });
        }
    }
    for (Component* c : batch) {
        if (c->enabled_ && !c->enableCalled_ && c->gameObject().ActiveInHierarchy()) {
            c->enableCalled_ = true;
            Guarded(*c, [c] { c->OnEnable(); });
            QueueStart(*c);
        }
    }
}

void Scene::RunStarts() {
    // Two buffers that trade places keep their capacity: no allocation per frame.
    std::vector<Component*>& batch = startBatch_;
    batch.clear();
    batch.swap(pendingStart_);
    for (Component* c : batch) {
        c->startQueued_ = false;
        // One disabled or deactivated before its first frame is queued again when re-enabled.
        if (c->started_ || !c->IsActiveAndEnabled()) continue;
        c->started_ = true;
        // Only started components update: one joins the loop now, so that the many that
        // never start (those on pooled objects waiting inactive) cost the loop nothing.
        AddUpdater(*c);
        Guarded(*c, [c] { c->Start(); });
    }
}

void Scene::AddUpdater(Component& c) {
    newUpdaters_.push_back(&c);
}

void Scene::UpdateComponents() {
    // Components started since the last loop go to their places, in the order of the objects
    // and of the components on each.
    if (!newUpdaters_.empty()) {
        auto before = [](const Component* a, const Component* b) {
            const int ia = a->gameObject().Id(), ib = b->gameObject().Id();
            return ia != ib ? ia < ib : a->order_ < b->order_;
        };
        std::sort(newUpdaters_.begin(), newUpdaters_.end(), before);
        const auto middle =
            updaters_.insert(updaters_.end(), newUpdaters_.begin(), newUpdaters_.end());
        std::inplace_merge(updaters_.begin(), middle, updaters_.end(), before);
        newUpdaters_.clear();
    }
    // As if walking every active object's components: started, enabled, and on an object
    // still active when its turn comes.
    bool dropped = false;
    for (size_t i = 0; i < updaters_.size(); ++i) {
        Component& c = *updaters_[i];
        if (!c.started_ || !c.Enabled() || !c.gameObject().ActiveInHierarchy()) continue;
        Guarded(c, [&c] { c.Update(); });
        dropped = dropped || !c.updates_;
    }
    if (dropped) std::erase_if(updaters_, [](const Component* c) { return !c->updates_; });
}

template <class F>
void Scene::ForEachActiveComponent(F f) {
    const size_t count = objects_.size();  // objects made during the loop wait a frame
    for (size_t i = 0; i < count; ++i) {
        GameObject& o = *objects_[i];
        if (!o.ActiveInHierarchy()) continue;
        const auto& comps = o.Components();
        for (size_t j = 0; j < comps.size(); ++j) {
            Component& c = *comps[j];
            if (c.started_ && c.Enabled() && o.ActiveInHierarchy()) Guarded(c, [&] { f(c); });
        }
    }
}

void Scene::Frame(float realDelta) {
    time.unscaledDeltaTime = realDelta;
    time.deltaTime = realDelta * time.timeScale;
    time.unscaledTime += realDelta;
    time.time += time.deltaTime;
    ++time.frameCount;
    tasks_.BeginFrame();
    input.BeginFrame();

    physicsAccumulator_ += time.deltaTime;
    int steps = 0;
    while (physicsAccumulator_ >= time.fixedDeltaTime - 1e-7) {
        physicsAccumulator_ -= time.fixedDeltaTime;
        if (++steps > kMaxStepsPerFrame) {
            physicsAccumulator_ = 0.0;
            break;
        }
        StepPhysics();
    }

    RunStarts();
    UpdateComponents();
    tasks_.Resume(time.time, time.unscaledTime);
    tweens_.Update(time.deltaTime, time.unscaledDeltaTime);
    WatchLandings();
    effects.Update(time.unscaledDeltaTime);
}

void Scene::WatchLandings() {
    // Only reads the bodies: the squash and dust are drawn, never simulated. Only an awake
    // body can fall and land, and a resting board has none: it costs nothing then.
    if (!physics_.AnyAwake()) {
        effects.EndWatch();
        return;
    }
    for (BoxCollider* c : colliders_) {
        const BodyId id = c->Body();
        if (!c->InSimulation() || physics_.Kind(id) != BodyKind::Dynamic || physics_.IsSleeping(id))
            continue;
        GameObject& obj = c->gameObject();
        if (!obj.ActiveInHierarchy()) continue;
        const glm::mat4 world = obj.transform().LocalToWorld();
        float halfHeight = 0;
        for (int axis = 0; axis < 3; ++axis)
            halfHeight = std::max(halfHeight, 0.5f * std::abs(world[axis].y));
        effects.WatchFall(&obj, glm::vec3(world[3]), halfHeight, physics_.Velocity(id));
    }
    effects.EndWatch();
}

void Scene::StepPhysics() {
    // Bodies follow what code did to their objects, in the order the colliders came.
    for (BoxCollider* c : colliders_) {
        Transform& t = c->transform();
        if (!(t.Moved() || t.Scaled()) || !c->InSimulation()) continue;
        if (t.Scaled()) physics_.SetHalfExtents(c->Body(), c->HalfExtents());
        if (t.Moved()) physics_.SetPose(c->Body(), c->BodyPositionFromTransform(), t.Rotation());
        t.ClearMoved();
    }
    physics_.Step(time.fixedDeltaTime);
    // Objects follow the bodies the step moved; every collider made one body, so id order is
    // the colliders' order. A sleeping body's object already stands where the body is.
    for (const BodyPose& moved : physics_.MovedBodies()) {
        auto* c = static_cast<BoxCollider*>(moved.user);
        Transform& t = c->transform();
        const glm::vec3 pos = moved.position - moved.rotation * (c->center * t.LossyScale());
        t.SetWorldPoseFromPhysics(pos, moved.rotation);
    }
    DeliverPhysicsEvents();
}

void Scene::DeliverPhysicsEvents() {
    auto collider = [this](BodyId id) { return static_cast<BoxCollider*>(physics_.User(id)); };
    auto deliver = [](BoxCollider* self, BoxCollider* other, auto&& call) {
        GameObject& o = self->gameObject();
        if (!o.ActiveInHierarchy() || !other->gameObject().Exists()) return;
        const auto& comps = o.Components();
        for (size_t j = 0; j < comps.size(); ++j)
            if (comps[j]->Enabled() && o.ActiveInHierarchy())
                Guarded(*comps[j], [&] { call(*comps[j]); });
    };
    // Copied into reused buffers: handlers may move bodies in and out of the world.
    contactScratch_.assign(physics_.ContactEnters().begin(), physics_.ContactEnters().end());
    for (const ContactEvent& e : contactScratch_) {
        BoxCollider* a = collider(e.a);
        BoxCollider* b = collider(e.b);
        if (!a || !b) continue;
        deliver(a, b, [&](Component& c) { c.OnCollisionEnter({&b->gameObject(), b, e.point}); });
        deliver(b, a, [&](Component& c) { c.OnCollisionEnter({&a->gameObject(), a, e.point}); });
    }
    triggerScratch_.assign(physics_.TriggerEnters().begin(), physics_.TriggerEnters().end());
    for (const TriggerEvent& e : triggerScratch_) {
        BoxCollider* t = collider(e.trigger);
        BoxCollider* o = collider(e.other);
        if (!t || !o) continue;
        deliver(t, o, [&](Component& c) { c.OnTriggerEnter(*o); });
        deliver(o, t, [&](Component& c) { c.OnTriggerEnter(*t); });
    }
    triggerScratch_.assign(physics_.TriggerStays().begin(), physics_.TriggerStays().end());
    for (const TriggerEvent& e : triggerScratch_) {
        BoxCollider* t = collider(e.trigger);
        BoxCollider* o = collider(e.other);
        if (!t || !o) continue;
        deliver(t, o, [&](Component& c) { c.OnTriggerStay(*o); });
        deliver(o, t, [&](Component& c) { c.OnTriggerStay(*t); });
    }
}

void Scene::RegisterCollider(BoxCollider* c) {
    colliders_.push_back(c);
}
void Scene::UnregisterCollider(BoxCollider* c) {
    std::erase(colliders_, c);
}

void Scene::NotifyFocus(bool focused) {
    ForEachActiveComponent([focused](Component& c) { c.OnApplicationFocus(focused); });
}
void Scene::NotifyPause(bool paused) {
    ForEachActiveComponent([paused](Component& c) { c.OnApplicationPause(paused); });
}
void Scene::NotifyQuit() {
    ForEachActiveComponent([](Component& c) { c.OnApplicationQuit(); });
}

}  // namespace platform
