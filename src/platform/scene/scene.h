#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/physics/physics_world.h"
#include "platform/prefs/preference_store.h"
#include "platform/scene/game_object.h"
#include "platform/scene/input.h"
#include "platform/scene/task_scheduler.h"
#include "platform/scene/time.h"
#include "platform/scene/visual_effects.h"
#include "platform/tween/tween_manager.h"

namespace platform {

class BoxCollider;
class Camera;

/// A recipe for scene objects: copies are named after it with "(Clone)" appended.
struct Template {
    std::string name;
    std::function<void(GameObject&)> build;
};

/// The game scene: owns every object, the clocks, timed tasks, tweens, physics, input and the
/// preference store, and runs the frames. One scene is current at a time; class-wide
/// operations of the game reach it through Scene::Current().
class Scene {
  public:
    explicit Scene(std::unique_ptr<PreferenceStore> prefs = nullptr);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    static Scene& Current();
    static bool HasCurrent();

    /// Makes an active, empty object. Hooks of components added to it run at once, unless a
    /// Construction is open, in which case they run when it closes.
    GameObject& CreateObject(const std::string& name);
    GameObject& Instantiate(const Template& t, glm::vec3 position, glm::quat rotation,
                            GameObject* parent = nullptr);
    GameObject* Find(const std::string& name) const;
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects_; }

    /// While one is alive, components' Awake and OnEnable wait, so that an object (or a whole
    /// scene) is wired up before any of its components wakes.
    class Construction {
      public:
        explicit Construction(Scene& s) : scene_(s) { ++scene_.constructionDepth_; }
        ~Construction();
        Construction(const Construction&) = delete;
        Construction& operator=(const Construction&) = delete;

      private:
        Scene& scene_;
    };

    /// Runs one frame of `realDelta` seconds: input, fixed physics steps, Start, Update,
    /// timed tasks, tweens, effects.
    void Frame(float realDelta);

    void NotifyFocus(bool focused);
    void NotifyPause(bool paused);
    void NotifyQuit();

    Time time;
    Screen screen;
    Input input;
    TaskScheduler& Tasks() { return tasks_; }
    TweenManager& Tweens() { return tweens_; }
    PhysicsWorld& Physics() { return physics_; }
    PreferenceStore& Prefs() { return *prefs_; }
    Camera* mainCamera = nullptr;
    VisualEffects effects;

    // Used by components.
    void QueueHooks(Component& c);
    void QueueStart(Component& c);
    void RegisterCollider(BoxCollider* c);
    void UnregisterCollider(BoxCollider* c);
    bool Constructing() const { return constructionDepth_ > 0; }

  private:
    void FlushHooks();
    void RunStarts();
    void AddUpdater(Component& c);
    void UpdateComponents();
    void StepPhysics();
    void WatchLandings();
    void DeliverPhysicsEvents();
    template <class F>
    void ForEachActiveComponent(F f);

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::unique_ptr<PreferenceStore> prefs_;
    TaskScheduler tasks_;
    TweenManager tweens_;
    PhysicsWorld physics_;
    std::vector<BoxCollider*> colliders_;
    std::vector<ContactEvent> contactScratch_;
    std::vector<TriggerEvent> triggerScratch_;
    std::vector<Component*> pendingHooks_;
    std::vector<Component*> pendingStart_;
    std::vector<Component*> startBatch_;
    // Components that may have an Update, by object and then by place on the object, as the
    // frame calls them; new ones wait in the second list until the next frame's loop.
    std::vector<Component*> updaters_;
    std::vector<Component*> newUpdaters_;
    int constructionDepth_ = 0;
    double physicsAccumulator_ = 0.0;
};

}  // namespace platform
