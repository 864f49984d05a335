// The engine's boundary around the game's code: whatever a hook, a timed task, a contact
// handler or a tween callback throws is logged with where it came from, and the frame and the
// game go on.

#include <stdexcept>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/scene_test_support.h"

namespace platform {
namespace {

using testing::HasSubstr;

/// Counts its hooks and throws from those named in `throwIn`.
class Thrower : public Component {
  public:
    // Searched for each hook's label, so one string can name several; collisions go by "Contact",
    // not by the method's name.
    std::string throwIn;
    // The counters rise before the throw, so a call that fails is counted too.
    int updates = 0;
    int starts = 0;
    int contacts = 0;

    void Awake() override { Maybe("Awake"); }
    void Start() override {
        ++starts;
        Maybe("Start");
    }
    void Update() override {
        ++updates;
        Maybe("Update");
    }
    void OnCollisionEnter(const Collision&) override {
        ++contacts;
        Maybe("Contact");
    }

    // Suspends first, so the exception comes out when the scene resumes the task, not inside
    // StartCoroutine.
    Task FailAfter(double seconds, bool* reachedEnd) {
        co_await WaitSeconds(seconds);
        throw std::runtime_error("task failed");
        *reachedEnd = true;
    }
    Task FailAtOnce() {
        throw std::runtime_error("first step failed");
        // Makes this a coroutine although it is never reached; without it the throw would leave
        // the plain call and hit the test before StartCoroutine ran.
        co_return;
    }

  private:
    void Maybe(const std::string& hook) {
        if (throwIn.find(hook) != std::string::npos) throw std::runtime_error(hook + " failed");
    }
};

class ExceptionBoundaryTest : public SceneTest {
  protected:
    Thrower& Make(const std::string& name, const std::string& throwIn) {
        // The batch holds Awake back until this function returns; without it Awake would run
        // inside AddComponent, before throwIn is set, and not throw.
        Scene::Construction building(scene);
        Thrower& t = scene.CreateObject(name).AddComponent<Thrower>();
        t.throwIn = throwIn;
        return t;
    }

    /// The lines logged since the last call that tell of an escaped exception.
    static std::vector<std::string> Escapes() {
        std::vector<std::string> out;
        for (const std::string& line : Log::TakeRecent())
            if (line.find("Uncaught exception") != std::string::npos) out.push_back(line);
        return out;
    }
};

TEST_F(ExceptionBoundaryTest, AHookThatThrowsIsLoggedAndEveryOtherComponentRunsOn) {
    // Faulty is the older object, so its updates come ahead of Healthy's, and a failure that
    // stopped the walk would show in good.updates.
    Thrower& bad = Make("Faulty", "Awake Start Update");
    Thrower& good = Make("Healthy", "");
    const std::vector<std::string> woke = Escapes();
    ASSERT_EQ(woke.size(), 1u);
    EXPECT_THAT(woke[0], HasSubstr("\"Faulty\""));
    EXPECT_THAT(woke[0], HasSubstr("Awake failed"));

    Frames(3);
    // A Start that threw counts as done: it is not tried again, and Update follows it all the
    // same.
    EXPECT_EQ(bad.starts, 1);
    EXPECT_EQ(bad.updates, 3) << "a failed Update is called again the next frame";
    EXPECT_EQ(good.updates, 3);
    EXPECT_EQ(Escapes().size(), 4u) << "Start once, then Update in each of three frames";
}

TEST_F(ExceptionBoundaryTest, ATaskThatThrowsEndsThereWhileOtherTasksGoOn) {
    Thrower& owner = Make("Owner", "");
    bool reachedEnd = false;
    bool otherDone = false;
    owner.StartCoroutine(owner.FailAfter(0.1, &reachedEnd));
    struct Other {
        // The flag comes in as a parameter because a coroutine keeps copies of its parameters
        // while suspended; the captures of a temporary lambda would be gone by the time it
        // resumes.
        static Task Run(bool* done) {
            co_await WaitSeconds(0.3);
            *done = true;
        }
    };
    owner.StartCoroutine(Other::Run(&otherDone));
    EXPECT_EQ(owner.StartCoroutine(owner.FailAtOnce()), 0u) << "ended in its first step";
    EXPECT_THAT(Escapes(), testing::ElementsAre(HasSubstr("first step failed")));

    // Half a second covers both waits, 0.1 and 0.3. The count of 0 then shows that the failed task
    // was removed as well as the finished one.
    Seconds(0.5);
    EXPECT_FALSE(reachedEnd);
    EXPECT_TRUE(otherDone);
    EXPECT_EQ(scene.Tasks().Count(), 0u);
    const std::vector<std::string> later = Escapes();
    ASSERT_EQ(later.size(), 1u);
    EXPECT_THAT(later[0], HasSubstr("timed task"));
    EXPECT_THAT(later[0], HasSubstr("task failed"));
}

TEST_F(ExceptionBoundaryTest, AContactHandlerThatThrowsDoesNotKeepTheOtherBodyFromHearingIt) {
    GameObject& ground = scene.CreateObject("Ground");
    AddBox(ground, {0, -0.5f, 0}, {20, 1, 20}, false);
    HookRecorder& groundHooks = Recorder(ground, "ground");
    Thrower* cube = nullptr;
    {
        Scene::Construction building(scene);
        GameObject& o = scene.CreateObject("Cube");
        AddBox(o, {0, 1.0f, 0}, glm::vec3(1.0f), true);
        cube = &o.AddComponent<Thrower>();
        cube->throwIn = "Contact";
    }
    Seconds(1.5);
    // At least one, since a cube that bounces can enter contact again.
    EXPECT_GE(cube->contacts, 1);
    EXPECT_GE(groundHooks.contacts, 1);
    EXPECT_FALSE(Escapes().empty());
}

TEST_F(ExceptionBoundaryTest, ATweenCallbackThatThrowsLetsTheOtherTweensFinish) {
    int value = 0;
    bool secondDone = false;
    // Both tweens last 0.1 seconds and the throwing one is added first; its exception must not
    // cost the second its completion callback.
    scene.Tweens()
        .Add(
            &value, 1, [] { return TweenManager::Values{0}; }, {1}, 0.1f, [](const auto&) {})
        .OnComplete([] { throw std::runtime_error("callback failed"); });
    scene.Tweens()
        .Add(
            &secondDone, 1, [] { return TweenManager::Values{0}; }, {1}, 0.1f, [](const auto&) {})
        .OnComplete([&] { secondDone = true; });
    Seconds(0.3);
    EXPECT_TRUE(secondDone);
    EXPECT_THAT(Escapes(), testing::ElementsAre(HasSubstr("callback failed")));
}

}  // namespace
}  // namespace platform
