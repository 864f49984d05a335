/*
 * Pins down when the scene calls component hooks and in what order. Recorder attaches a component
 * that writes entries such as "a:Awake" into the fixture's shared hooks list, which the tests
 * compare after running some frames. Awake and OnEnable come at once when a component is added to
 * an active object, or when the outermost construction batch closes; Start waits for the next
 * frame and runs before that frame's updates. Several tests clear the list after setup, so that
 * only the calls under test are left.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/scene_test_support.h"

namespace platform {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

using LifecycleTest = SceneTest;

TEST_F(LifecycleTest, HooksRunAwakeEnableStartThenUpdate) {
    GameObject& o = scene.CreateObject("Thing");
    Recorder(o, "a");
    EXPECT_THAT(hooks, ElementsAre("a:Awake", "a:OnEnable"));  // at once, outside a batch

    Frames(2);
    EXPECT_THAT(hooks, ElementsAre("a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:Update"));
}

TEST_F(LifecycleTest, EveryComponentStartsBeforeAnyUpdateOfTheFrame) {
    GameObject& first = scene.CreateObject("First");
    GameObject& second = scene.CreateObject("Second");
    Recorder(first, "a");
    Recorder(second, "b");
    hooks.clear();

    Frames(1);
    // Starts and updates are two passes over the components: with a single pass, a's Update would
    // run before b's Start.
    EXPECT_THAT(hooks, ElementsAre("a:Start", "b:Start", "a:Update", "b:Update"));
}

TEST_F(LifecycleTest, AComponentAddedDuringPlayStartsBeforeItsFirstUpdate) {
    Frames(3);
    GameObject& late = scene.CreateObject("Late");
    Recorder(late, "late");
    Frames(2);
    EXPECT_THAT(hooks, ElementsAre("late:Awake", "late:OnEnable", "late:Start", "late:Update",
                                   "late:Update"));
}

// Components without an Update of their own leave the frame loop; those that stay keep the
// order of a walk over the objects by age and their components as they were added.
TEST_F(LifecycleTest, UpdatesRunByObjectAgeThenByComponentOrderWhenAddedLater) {
    GameObject& first = scene.CreateObject("First");
    GameObject& second = scene.CreateObject("Second");
    first.AddComponent<BoxCollider>();  // no Update of its own
    Recorder(first, "a1");
    Recorder(second, "b1");
    Frames(2);
    // Added after b1 yet expected before it: the object's age decides first, so a2 slots in behind
    // a1 instead of joining the end.
    Recorder(first, "a2");
    second.AddComponent<Rigidbody>();
    Recorder(second, "b2");
    Frames(1);  // the new ones start
    hooks.clear();
    Frames(1);
    EXPECT_THAT(hooks, ElementsAre("a1:Update", "a2:Update", "b1:Update", "b2:Update"));
}

// An update that switches off a later object keeps that object's components from running in
// the same frame.
class SwitchOff : public Component {
  public:
    explicit SwitchOff(GameObject& target) : target_(target) {}
    void Update() override { target_.SetActive(false); }

  private:
    GameObject& target_;
};

TEST_F(LifecycleTest, AnObjectSwitchedOffByAnEarlierUpdateIsNotUpdatedThatFrame) {
    GameObject& switcher = scene.CreateObject("Switcher");
    GameObject& holder = scene.CreateObject("Holder");
    GameObject& child = scene.CreateObject("Child");
    child.SetParent(&holder);
    Recorder(child, "c");
    // Gets the child's Start and first Update out of the way, so that an Update is all a further
    // frame would normally bring it.
    Frames(1);
    // The switcher was created first, so its update comes before the child's although its
    // component is the newest. Switching off the holder reaches the child through the hierarchy:
    // its OnDisable is recorded and its Update is then skipped.
    switcher.AddComponent<SwitchOff>(holder);
    hooks.clear();
    Frames(1);  // the switch starts and acts before the child's turn comes
    EXPECT_THAT(hooks, ElementsAre("c:OnDisable"));
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesItsChildrenAndReactivatingEnablesThem) {
    GameObject& parent = scene.CreateObject("Parent");
    GameObject& child = scene.CreateObject("Child");
    GameObject& grandchild = scene.CreateObject("Grandchild");
    child.SetParent(&parent);
    grandchild.SetParent(&child);
    HookRecorder& c = Recorder(child, "c");
    HookRecorder& g = Recorder(grandchild, "g");
    Frames(1);
    hooks.clear();

    parent.SetActive(false);
    // The change runs down the tree at once, parents before children, without waiting for a frame.
    EXPECT_THAT(hooks, ElementsAre("c:OnDisable", "g:OnDisable"));
    EXPECT_FALSE(c.IsActiveAndEnabled());
    EXPECT_FALSE(g.IsActiveAndEnabled());
    EXPECT_TRUE(child.ActiveSelf());  // only the parent was switched off
    hooks.clear();
    Frames(3);
    EXPECT_THAT(hooks, IsEmpty()) << "an inactive object is not updated";

    parent.SetActive(true);
    EXPECT_THAT(hooks, ElementsAre("c:OnEnable", "g:OnEnable"));
    EXPECT_TRUE(g.IsActiveAndEnabled());
    hooks.clear();
    Frames(1);
    EXPECT_THAT(hooks, ElementsAre("c:Update", "g:Update")) << "Start runs only once";
}

TEST_F(LifecycleTest, AChildSwitchedOffItselfStaysOffWhenItsParentReturns) {
    GameObject& parent = scene.CreateObject("Parent");
    GameObject& child = scene.CreateObject("Child");
    child.SetParent(&parent);
    Recorder(child, "c");
    child.SetActive(false);
    parent.SetActive(false);
    hooks.clear();

    // Being active takes the object's own switch and those of its ancestors, so the parent's
    // return alone is not enough.
    parent.SetActive(true);
    EXPECT_THAT(hooks, IsEmpty());
    EXPECT_FALSE(child.ActiveInHierarchy());
}

TEST_F(LifecycleTest, ADisabledComponentIsNotUpdatedAndEnablingItCallsOnEnable) {
    GameObject& o = scene.CreateObject("Thing");
    HookRecorder& r = Recorder(o, "a");
    Frames(1);
    hooks.clear();

    r.SetEnabled(false);
    Frames(2);
    // The one entry covers both frames: OnDisable is called once, and no Update follows while the
    // component is disabled.
    EXPECT_THAT(hooks, ElementsAre("a:OnDisable"));
    r.SetEnabled(true);
    Frames(1);
    EXPECT_THAT(hooks, ElementsAre("a:OnDisable", "a:OnEnable", "a:Update"));
}

TEST_F(LifecycleTest, AComponentOnAnInactiveObjectWakesOnItsFirstActivation) {
    GameObject& o = scene.CreateObject("Sleeper");
    o.SetActive(false);
    // Adding to an inactive object delays Awake itself, not just OnEnable, and running frames does
    // not bring it on.
    Recorder(o, "s");
    Frames(2);
    EXPECT_THAT(hooks, IsEmpty());

    o.SetActive(true);
    Frames(1);
    EXPECT_THAT(hooks, ElementsAre("s:Awake", "s:OnEnable", "s:Start", "s:Update"));
}

TEST_F(LifecycleTest, DestroyDisablesThenDestroysAndTheObjectIsNoLongerFound) {
    GameObject& o = scene.CreateObject("Doomed");
    Recorder(o, "d");
    hooks.clear();

    o.Destroy();
    EXPECT_THAT(hooks, ElementsAre("d:OnDisable", "d:OnDestroy"));
    // The reference is still used after Destroy, so the object's memory has to outlast the call,
    // although lookup by name no longer finds it.
    EXPECT_FALSE(o.Exists());
    EXPECT_EQ(scene.Find("Doomed"), nullptr);
    o.SetActive(true);  // a destroyed object cannot come back
    Frames(1);
    EXPECT_THAT(hooks, ElementsAre("d:OnDisable", "d:OnDestroy"));
}

TEST_F(LifecycleTest, ATemplateCopyIsNamedAfterItWithCloneAppended) {
    int builds = 0;
    // The builder runs afresh for each Instantiate instead of a finished object being copied,
    // hence two builds for two copies.
    const Template crate{"Crate", [&](GameObject& o) {
                             ++builds;
                             o.tag = "Box";
                             Recorder(o, "crate");
                         }};
    GameObject& first = scene.Instantiate(crate, {1, 2, 3}, QuatFromEuler({0, 90, 0}));
    // glm::quat takes w first, so this is no rotation.
    GameObject& second = scene.Instantiate(crate, {0, 0, 0}, glm::quat(1, 0, 0, 0));

    EXPECT_EQ(first.name, "Crate(Clone)");
    EXPECT_EQ(second.name, "Crate(Clone)");
    EXPECT_NE(&first, &second);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(first.tag, "Box");
    EXPECT_NEAR(glm::distance(first.transform().Position(), glm::vec3(1, 2, 3)), 0.0f, 1e-6f);
    // Looser than the position check, since the angle goes through a quaternion and back.
    EXPECT_NEAR(first.transform().EulerAngles().y, 90.0f, 1e-3f);
}

TEST_F(LifecycleTest, ATemplateCopyWakesWhereItWasPlaced) {
    // Starts at -1 so that an Awake that never ran can be told from one that ran at the origin,
    // before placement.
    glm::vec3 seenAtAwake{-1.0f};
    struct PositionAtAwake : Component {
        explicit PositionAtAwake(glm::vec3& out) : out_(out) {}
        void Awake() override { out_ = transform().Position(); }
        glm::vec3& out_;
    };
    const Template marker{"Marker",
                          [&](GameObject& o) { o.AddComponent<PositionAtAwake>(seenAtAwake); }};
    scene.Instantiate(marker, {4, 5, 6}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(seenAtAwake, glm::vec3(4, 5, 6));
}

TEST_F(LifecycleTest, AConstructionBatchHoldsAwakeUntilItCloses) {
    struct FindsPartner : Component {
        void Awake() override {
            if (GameObject* o = scene().Find("Partner")) partner = o->GetComponent<HookRecorder>();
        }
        HookRecorder* partner = nullptr;
    };
    FindsPartner* finder = nullptr;
    {
        Scene::Construction batch(scene);
        GameObject& a = scene.CreateObject("Finder");
        // Partner does not exist yet: waking here, as would happen outside a batch, would leave
        // the pointer null.
        finder = &a.AddComponent<FindsPartner>();
        GameObject& b = scene.CreateObject("Partner");
        Recorder(b, "p");
        EXPECT_THAT(hooks, IsEmpty()) << "nothing wakes while the batch is open";
        { Scene::Construction nested(scene); }
        EXPECT_THAT(hooks, IsEmpty()) << "closing an inner batch does not flush the outer one";
    }
    // FindsPartner records nothing, so only the partner's hooks are listed.
    EXPECT_THAT(hooks, ElementsAre("p:Awake", "p:OnEnable"));
    EXPECT_NE(finder->partner, nullptr) << "Awake sees objects made later in the same batch";
}

TEST_F(LifecycleTest, AllAwakesOfABatchRunBeforeItsFirstOnEnable) {
    {
        Scene::Construction batch(scene);
        Recorder(scene.CreateObject("One"), "1");
        Recorder(scene.CreateObject("Two"), "2");
    }
    // Closing makes two passes, so an OnEnable can rely on the batch's other components having had
    // their Awake.
    EXPECT_THAT(hooks, ElementsAre("1:Awake", "2:Awake", "1:OnEnable", "2:OnEnable"));
}

}  // namespace
}  // namespace platform
