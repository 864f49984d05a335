// The loading screen: five seconds of bar, the opening count, the remote configuration, and
// then the game or the forced-update screen.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/device/device.h"
#include "platform/services/remote_config.h"
#include "startup/loading_manager.h"
#include "support/game_scene_fixture.h"
#include "support/temp_dir.h"
#include "ui/ui_controller.h"

namespace {

using platform::RemoteConfig;

// Runs the loading screen inside the game scene and checks what follows its five seconds. Start
// builds the scene on a preference file kept in `dir`, so repeated starts within a test see each
// other's values. A test that needs a remote configuration calls HoldTheFetch before Start and
// `answer` afterwards, which decides whether the reply comes before or after the end of the bar.
// Without that, the fetch brings nothing and the stored or default values decide.
class LoadingTest : public GameSceneFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.Made());
        start = GameSceneOptions::Start::LoadingScreen;
        saveDir = dir.Path().string();
        onlineService = false;  // these tests answer the configuration fetch themselves
        // The quit request and the opened links are static and may be left from an earlier test.
        platform::Device::ClearQuit();
        platform::Device::TakeOpenedUrls();
    }
    // The version code is set after Build, which is early enough because it is compared only when
    // the bar ends. `loading` points into the scene and is renewed by each Start.
    void Start(int versionCode = 10) {
        Build(Store());
        loading = scene->Find("LoadingManager")->GetComponent<LoadingManager>();
        loading->bundleVersionCode = versionCode;
    }
    std::unique_ptr<platform::PreferenceStore> Store() const {
        auto store = std::make_unique<platform::PreferenceStore>(dir.File("prefs.sqlite"));
        store->SetString("ActiveCubesList", "");
        return store;
    }
    // A current cube is the sign that the game has begun. Call this only after Start, when
    // Gameplay exists.
    bool GameStarted() const { return Gameplay::Instance->currentCube != nullptr; }
    UIController& ui() const { return *UIController::Instance; }
    /// The next fetch answers with `values` when `Answer` is called.
    void HoldTheFetch(RemoteConfig::Values values) {
        // Only stores the reply: `answer` is filled when the scene begins its fetch, so calling it
        // before Start would call an empty function or an older reply.
        RemoteConfig::SetTransport(
            [this, values](auto done) { answer = [done, values] { done(values, ""); }; });
    }

    TempDir dir;
    LoadingManager* loading = nullptr;
    std::function<void()> answer;
};

TEST_F(LoadingTest, OfflineTheDefaultsStartThisBuildAfterFiveSeconds) {
    Start();
    EXPECT_TRUE(ui().loadingScreen->Shown());
    Seconds(2.5);
    // The bar does not fill evenly: half of the time gives 0.4, not 0.5.
    EXPECT_NEAR(ui().loadingSliderForeground->fillAmount, 0.4f, 0.02f);
    EXPECT_FALSE(GameStarted());
    // Brings the total to 4.95 seconds, and the next step to 5.05, on either side of the limit.
    Seconds(2.45);
    EXPECT_FALSE(GameStarted());
    Seconds(0.1);
    EXPECT_TRUE(GameStarted());
    EXPECT_FALSE(ui().loadingScreen->Shown());
    EXPECT_FALSE(scene->Find("LoadingManager")->ActiveSelf());
    EXPECT_EQ(scene->Prefs().GetInt("clientVersion", 0), 10);
    // Other lines may be logged as well, and the order does not matter.
    EXPECT_THAT(platform::Log::TakeRecent(),
                testing::IsSupersetOf(
                    {"Fetching data...", "force update remote config: True", "version updated"}));
}

TEST_F(LoadingTest, AnOlderBuildStopsAtTheForcedUpdateScreen) {
    Start(9);
    Seconds(5.5);
    EXPECT_FALSE(GameStarted());
    EXPECT_TRUE(ui().forceUpdateScreen->Shown());
    // Waits until 15.5 seconds in total, to show that the game does not start later by itself.
    Seconds(10.0);
    EXPECT_FALSE(GameStarted()) << "the only way on is the update button";
    ui().updateButton->onClick();
    EXPECT_THAT(platform::Device::TakeOpenedUrls(), testing::ElementsAre(loading->storeLink));
    EXPECT_TRUE(platform::Device::QuitRequested());
}

TEST_F(LoadingTest, WithoutTheForcedUpdateAnyBuildStarts) {
    // A minimum of 99 would stop build 9, so only the switched-off `forceUpdate` lets it through.
    HoldTheFetch({{"forceUpdate", false}, {"minVersion", 99.0}});
    Start(9);
    answer();
    Seconds(5.1);
    EXPECT_TRUE(GameStarted());
    EXPECT_FALSE(ui().forceUpdateScreen->Shown());
}

TEST_F(LoadingTest, AMinimumEqualToTheBuildStarts) {
    // The reply leaves `forceUpdate` out, so the minimum applies: 12 is not below 12 and the game
    // starts.
    HoldTheFetch({{"minVersion", 12.0}});
    Start(12);
    answer();
    Seconds(5.1);
    EXPECT_TRUE(GameStarted());
}

TEST_F(LoadingTest, EveryStartCountsOneOpening) {
    for (int n = 1; n <= 3; ++n) {
        Start();
        Frames(1);
        EXPECT_EQ(scene->Prefs().GetInt("Opening_Count", 0), n);
    }
}

TEST_F(LoadingTest, TheOpeningCountStopsAtTheLargestInt) {
    for (const int stored : {2147483646, 2147483647}) {
        {
            // The block closes this store before Start opens the same file.
            platform::PreferenceStore prefs(dir.File("prefs.sqlite"));
            prefs.SetInt("Opening_Count", stored);
        }
        Start();
        // 2147483646 goes up by one to the largest int, and 2147483647 stays there instead of
        // overflowing.
        EXPECT_EQ(scene->Prefs().GetInt("Opening_Count", 0), 2147483647) << stored;
        scene.reset();
    }
}

TEST_F(LoadingTest, AFrozenGameDoesNotHoldTheBarBack) {
    Start();
    // With a time scale of zero, game time stands still, so the bar has to run on real time.
    scene->time.timeScale = 0.0f;
    Seconds(5.1);
    EXPECT_TRUE(GameStarted());
}

TEST_F(LoadingTest, AFetchWithinTheFiveSecondsCountsNowALaterOneAtTheNextStart) {
    HoldTheFetch({{"newCubeCooldown", 0.0}});
    Start();
    Seconds(3.0);
    answer();
    EXPECT_EQ(RemoteConfig::GetDouble("newCubeCooldown"), 0.0);

    HoldTheFetch({{"newCubeCooldown", 5.0}});
    Start();
    EXPECT_EQ(RemoteConfig::GetDouble("newCubeCooldown"), 0.0) << "kept from the last start";
    Seconds(5.5);
    // The decision fell at five seconds, half a second ago. The value is still taken in and saved
    // for the next start.
    answer();  // too late for this start's decision, but kept
    EXPECT_EQ(RemoteConfig::GetDouble("newCubeCooldown"), 5.0);
    // Without a transport the last start cannot fetch anything, so the 5.0 it reads can only be
    // the kept value.
    RemoteConfig::SetTransport(nullptr);
    Start();
    EXPECT_EQ(RemoteConfig::GetDouble("newCubeCooldown"), 5.0);
}

TEST_F(LoadingTest, NothingIsSavedBeforeTheGameHasLoaded) {
    Start();
    Seconds(1.0);
    // Losing the focus is a moment when the game may save. One second in, there is no loaded game
    // yet that could be written over the stored one.
    scene->NotifyFocus(false);
    EXPECT_THAT(platform::Log::TakeRecent(), testing::Not(testing::Contains("Saving the Game")));
}

TEST(RemoteConfigReply, OnlyAFlatObjectOfPlainValuesIsTaken) {
    std::string error;
    EXPECT_TRUE(RemoteConfig::ParseValues(R"({"a":true,"b":2,"c":"x"})", error));
    // In turn: an array, text that is not JSON, a nested object, a null value and a bare string.
    // Each must be refused with a reason.
    for (const char* bad : {"[1,2]", "not json", R"({"a":{"b":1}})", R"({"a":null})", "\"x\""}) {
        EXPECT_FALSE(RemoteConfig::ParseValues(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

}  // namespace
