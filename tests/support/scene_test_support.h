#pragma once

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/physics_components.h"
#include "platform/scene/scene.h"

namespace platform {

/// The frame length every scene test steps with: the game's 60 Hz.
inline constexpr float kTestFrame = kFrameSeconds;

/// "(x, y, z)" for failure messages.
inline std::string VecText(glm::vec3 v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) +
           ")";
}

/// Checks that two points are within `tolerance` of each other.
inline void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance) {
    EXPECT_LE(glm::distance(actual, expected), tolerance)
        << VecText(actual) << " vs " << VecText(expected);
}

/// Whole 60 Hz frames in `seconds`, rounded to the nearest frame.
inline int FramesIn(double seconds) {
    return int(std::lround(seconds * 60.0));
}

/// Writes what a component is told into a shared list as "label:Hook", so a test can read the
/// order of hooks across several components and objects.
class HookRecorder : public Component {
  public:
    HookRecorder(std::vector<std::string>& log, std::string label)
        : log_(&log), label_(std::move(label)) {}

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnCollisionEnter(const Collision& c) override {
        ++contacts;
        lastContact = c.other;
        touched.push_back(c.other);
    }
    void OnTriggerEnter(BoxCollider&) override { ++triggerEnters; }
    void OnTriggerStay(BoxCollider&) override { ++triggerStays; }

    int contacts = 0;
    int triggerEnters = 0;
    int triggerStays = 0;
    GameObject* lastContact = nullptr;
    std::vector<GameObject*> touched;  ///< the other object of every contact, in order

  private:
    void Note(const char* hook) { log_->push_back(label_ + ":" + hook); }
    std::vector<std::string>* log_;
    std::string label_;
};

/// A fresh scene with an in-memory store, a quiet log and a 60 Hz clock.
class SceneTest : public testing::Test {
  protected:
    SceneTest() {
        Log::SetEcho(false);
        Log::TakeRecent();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene.Frame(kTestFrame);
    }
    void Seconds(double s) { Frames(FramesIn(s)); }

    /// Hooks recorded by the HookRecorders made with Recorder(), in call order.
    std::vector<std::string> hooks;
    HookRecorder& Recorder(GameObject& o, const std::string& label) {
        return o.AddComponent<HookRecorder>(hooks, label);
    }
    /// The recorded hooks that are not "Update", which repeats every frame.
    std::vector<std::string> HooksBesidesUpdate() const {
        std::vector<std::string> out;
        for (const std::string& h : hooks)
            if (h.find(":Update") == std::string::npos) out.push_back(h);
        return out;
    }

    /// A box body on `o`: static without a Rigidbody, dynamic with one.
    static BoxCollider& AddBox(GameObject& o, glm::vec3 position, glm::vec3 size, bool dynamic,
                               PhysicsMaterial material = {}) {
        // wired up before the body is made, as the pool's templates are
        Scene::Construction building(o.scene());
        o.transform().SetPosition(position);
        BoxCollider& c = o.AddComponent<BoxCollider>();
        c.size = size;
        c.SetMaterial(material);
        if (dynamic) o.AddComponent<Rigidbody>();
        return c;
    }

    Scene scene;
};

}  // namespace platform
