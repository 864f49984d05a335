/*
 * Gives the ad tests a scene with one ad network and a recorder that turns raised ad events into
 * short strings. The fixture sets up the network, StartSdk runs the frame in which the initialized
 * event arrives, and Loaded brings a full-screen ad to readiness. A test then acts through Sdk or
 * the network, lets time pass with Frames or Seconds, and compares what Take returns. Take empties
 * the list, so a check sees what came since the previous one.
 */
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ads/ad_events.h"
#include "platform/ads/ad_sdk.h"
#include "platform/ads/test_ad_network.h"
#include "support/scene_test_support.h"

namespace platform::ads {

inline const std::string kKey(86, 'k');
// The three ids differ, so a call that mixed up two formats would not find its ad by chance.
inline const std::string kInter = "00000000000000a1";
inline const std::string kRewarded = "00000000000000b2";
inline const std::string kBanner = "00000000000000c3";

/// Every ad event, in the order raised, as "format.event" ("interstitial.loaded").
class EventRecorder {
  public:
    EventRecorder() {
        auto note = [this](const char* name) {
            // Generic over the trailing arguments, so one handler fits channels that pass
            // different data after the ad unit id.
            return [this, name](const std::string&, const auto&...) { events.push_back(name); };
        };
        subs_.Add(SdkInitialized(), [this](const SdkConfiguration&) { events.push_back("sdk"); });
        subs_.Add(Banner().loaded, note("banner.loaded"));
        subs_.Add(Banner().loadFailed, note("banner.loadFailed"));
        subs_.Add(Banner().clicked, note("banner.clicked"));
        subs_.Add(Banner().revenuePaid, note("banner.revenuePaid"));
        Add(Interstitial(), "interstitial");
        Add(Rewarded(), "rewarded");
        subs_.Add(Rewarded().rewardReceived, note("rewarded.rewardReceived"));
    }
    /// The events since the last call.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }
    std::vector<std::string> events;

  private:
    template <class Channels>
    void Add(Channels& c, const std::string& format) {
        auto note = [this, format](const char* name) {
            // The joined name is built and owned by the handler, because format is a reference
            // that ends with the call to Add.
            return [this, name = format + "." + name](const std::string&, const auto&...) {
                events.push_back(name);
            };
        };
        subs_.Add(c.loaded, note("loaded"));
        subs_.Add(c.loadFailed, note("loadFailed"));
        subs_.Add(c.displayed, note("displayed"));
        subs_.Add(c.displayFailed, note("displayFailed"));
        subs_.Add(c.clicked, note("clicked"));
        subs_.Add(c.hidden, note("hidden"));
        subs_.Add(c.revenuePaid, note("revenuePaid"));
    }
    Subscriptions subs_;
};

/// A scene with the test network alone, started with a valid key and 0.5 s loads.
class TestNetworkTest : public SceneTest {
  protected:
    TestNetworkTest() {
        Scene::Construction building(scene);
        network = &scene.CreateObject("AdNetwork").AddComponent<TestAdNetwork>();
        network->sdkKey = kKey;
        network->settings.loadSeconds = 0.5;
    }
    void StartSdk() {
        Sdk::Initialize();
        Frames(1);
        // A failed ASSERT here leaves StartSdk but not the test that called it.
        ASSERT_EQ(recorder.Take(), std::vector<std::string>{"sdk"});
    }
    /// Loads one ad of the format and waits for it.
    void Loaded(AdFormat format) {
        if (format == AdFormat::Interstitial) Sdk::LoadInterstitial(kInter);
        if (format == AdFormat::Rewarded) Sdk::LoadRewardedAd(kRewarded);
        // Longer than the 0.5 s load, so the answer has come before the events are dropped.
        Seconds(0.6);
        recorder.Take();
    }
    nlohmann::json Showing() const { return network->Describe()["showing"]; }

    TestAdNetwork* network = nullptr;
    EventRecorder recorder;
};

}  // namespace platform::ads
