// The desktop's network of test ads: when its events come, what each format raises and when,
// the load latency and fill rate, and the failures a test can ask for.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ad_test_support.h"

namespace platform::ads {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Events = std::vector<std::string>;

TEST_F(TestNetworkTest, EventsComeInAFrameAfterTheCallAndLoadsAnswerAfterTheirLatency) {
    Sdk::Initialize();
    EXPECT_TRUE(recorder.Take().empty()) << "nothing is raised inside the call";
    Frames(1);
    EXPECT_THAT(recorder.Take(), ElementsAre("sdk"));

    Sdk::LoadInterstitial(kInter);
    // The load takes 0.5 s: at 0.45 s nothing may have come, and the further 0.1 s brings the time
    // to 0.55 s, just past it.
    Seconds(0.45);
    EXPECT_TRUE(recorder.Take().empty());
    EXPECT_FALSE(Sdk::IsInterstitialReady(kInter));
    Seconds(0.1);
    EXPECT_THAT(recorder.Take(), ElementsAre("interstitial.loaded"));
    EXPECT_TRUE(Sdk::IsInterstitialReady(kInter));
    // The id is the loaded interstitial's, asked for as a rewarded ad.
    EXPECT_FALSE(Sdk::IsRewardedAdReady(kInter)) << "ready per format";
}

TEST_F(TestNetworkTest, LoadsCountRealTimeSoAFrozenGameStillGetsItsAds) {
    StartSdk();
    // With a scale of 0 the scaled game time stands still, so a load that counted it would never
    // answer.
    scene.time.timeScale = 0.0f;
    Sdk::LoadRewardedAd(kRewarded);
    Seconds(0.6);
    EXPECT_THAT(recorder.Take(), ElementsAre("rewarded.loaded"));
}

// A fill rate and the outcome expected of each load in turn; the length of the list is also the
// number of loads made.
struct FillCase {
    double rate;
    std::vector<bool> fills;
};

class FillRateTest : public TestNetworkTest, public testing::WithParamInterface<FillCase> {};

TEST_P(FillRateTest, TheFillRateIsSpreadEvenlyOverTheLoads) {
    network->settings.fillRate = GetParam().rate;
    StartSdk();
    std::vector<bool> fills;
    for (size_t i = 0; i < GetParam().fills.size(); ++i) {
        Sdk::LoadInterstitial(kInter);
        Seconds(0.6);
        const Events got = recorder.Take();
        // A load answers with one event, loaded or loadFailed. This also catches events left over
        // from the round before.
        ASSERT_EQ(got.size(), 1u);
        fills.push_back(got[0] == "interstitial.loaded");
        if (fills.back()) {
            Sdk::ShowInterstitial(kInter);  // use it up, so that the next load asks again
            // The ad is closed straight after it is shown, which CloseAd allows even before the
            // close button appears.
            network->CloseAd();
            // The show and the close raise their events in this frame, and they are dropped so
            // that the next round sees its load alone.
            Frames(1);
            recorder.Take();
        }
    }
    EXPECT_EQ(fills, GetParam().fills);
}

// The first load is filled and then one in every 1 / rate: at 0.5 loads 1 and 3, at 0.25 loads 1
// and 5. The pattern is fixed, not random, so whole lists can be compared.
INSTANTIATE_TEST_SUITE_P(Rates, FillRateTest,
                         testing::Values(FillCase{1.0, {true, true, true, true}},
                                         FillCase{0.0, {false, false, false}},
                                         FillCase{0.5, {true, false, true, false}},
                                         FillCase{0.25, {true, false, false, false, true}}));

TEST_F(TestNetworkTest, AskedForLoadFailuresTakeTheNextLoadsOfTheirFormatOrOfAnyFormat) {
    StartSdk();
    network->FailNextLoads(AdFormat::Rewarded, 2);
    // No format means that the failure falls on whichever load comes next. The interstitial below
    // takes it, since the two failures asked for above belong to rewarded ads.
    network->FailNextLoads(std::nullopt, 1);
    Sdk::LoadInterstitial(kInter);
    Seconds(0.6);
    EXPECT_THAT(recorder.Take(), ElementsAre("interstitial.loadFailed")) << "the one of any format";
    // Three loads against two failures left: the first two fail, and the third shows that the
    // count has run out.
    for (int i = 0; i < 3; ++i) {
        Sdk::LoadRewardedAd(kRewarded);
        Seconds(0.6);
    }
    EXPECT_THAT(recorder.Take(),
                ElementsAre("rewarded.loadFailed", "rewarded.loadFailed", "rewarded.loaded"));
    EXPECT_EQ(network->Describe()["pending"]["loadFail"]["rewarded"], 0);
}

TEST_F(TestNetworkTest, AnInterstitialIsPaidWhenSeenClosableAfterItsDelayAndHiddenOnClose) {
    StartSdk();
    Loaded(AdFormat::Interstitial);
    Sdk::ShowInterstitial(kInter);
    // Readiness ends within the call to show, before the frame that raises the events.
    EXPECT_FALSE(Sdk::IsInterstitialReady(kInter)) << "shown once";
    Frames(1);
    EXPECT_THAT(recorder.Take(), ElementsAre("interstitial.displayed", "interstitial.revenuePaid"));
    EXPECT_TRUE(network->FullScreenAdShowing());

    // About 2.9 s of the delay have passed, so a fraction of a second is left, which the status
    // text rounds up to 1 s.
    Seconds(2.9);
    EXPECT_FALSE(network->Closable());
    EXPECT_FALSE(network->Overlay().closeButton->ActiveSelf());
    EXPECT_THAT(network->Overlay().status->text, HasSubstr("close this ad in 1 s"));
    // The ad takes the back key even while it cannot be closed, so the game beneath does not act
    // on it.
    EXPECT_TRUE(network->TakeInput(Input::EventType::Back, {}, 1080, 1920));
    Frames(1);
    EXPECT_TRUE(recorder.Take().empty()) << "the back key waits for the close button too";

    Seconds(0.2);
    EXPECT_TRUE(network->Overlay().closeButton->ActiveSelf());
    // A click does not close the ad. The back key after it does, now that the delay is over, and
    // both events come in the order of the calls.
    network->ClickAd();
    EXPECT_TRUE(network->TakeInput(Input::EventType::Back, {}, 1080, 1920));
    Frames(1);
    EXPECT_THAT(recorder.Take(), ElementsAre("interstitial.clicked", "interstitial.hidden"));
    EXPECT_FALSE(network->FullScreenAdShowing());
    EXPECT_FALSE(network->Overlay().fullScreen->ActiveSelf());
}

TEST_F(TestNetworkTest, ARewardedVideoCountsDownThenRewardsAndPaysAndClosesAfterItsEnd) {
    // Three seconds keep the countdown short: the loop reads the text at the start of each one.
    network->settings.rewardedSeconds = 3.0;
    StartSdk();
    Loaded(AdFormat::Rewarded);
    Sdk::ShowRewardedAd(kRewarded);
    Frames(1);
    EXPECT_THAT(recorder.Take(), ElementsAre("rewarded.displayed"));
    std::vector<std::string> counted;
    for (int second = 0; second < 3; ++second) {
        counted.push_back(network->Overlay().countdown->text);
        EXPECT_FALSE(network->Overlay().closeButton->ActiveSelf());
        Seconds(1.0);
    }
    // One more frame, so that the end of the video and the events it raises are certain to have
    // been handled.
    Frames(1);
    EXPECT_EQ(counted, (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(network->Overlay().countdown->text, "0");
    // Unlike an interstitial, which pays on display, a video pays when it has been watched to the
    // end, and the reward comes before the revenue.
    EXPECT_THAT(recorder.Take(), ElementsAre("rewarded.rewardReceived", "rewarded.revenuePaid"));
    EXPECT_TRUE(network->Overlay().closeButton->ActiveSelf());
    EXPECT_EQ(network->Overlay().status->text, "Reward earned: close the video");

    Seconds(5.0);
    EXPECT_TRUE(recorder.Take().empty()) << "a watched video waits for the player to close it";
    EXPECT_TRUE(network->CloseAd());
    Frames(1);
    EXPECT_THAT(recorder.Take(), ElementsAre("rewarded.hidden"));
}

TEST_F(TestNetworkTest, AVideoClosedBeforeItsEndRewardsAndPaysNothing) {
    StartSdk();
    Loaded(AdFormat::Rewarded);
    Sdk::ShowRewardedAd(kRewarded);
    Seconds(1.0);
    // Closable tells whether the player may close the ad; CloseAd on the next line closes it
    // regardless and returns true.
    EXPECT_FALSE(network->Closable());
    EXPECT_TRUE(network->CloseAd());
    // The long wait gives a reward or payment that was still scheduled the time to show up.
    Seconds(10.0);
    EXPECT_THAT(recorder.Take(), ElementsAre("rewarded.displayed", "rewarded.hidden"));
}

TEST_F(TestNetworkTest, AShowThatCannotHappenRaisesDisplayFailedAndNeverHidden) {
    StartSdk();
    Sdk::ShowRewardedAd(kRewarded);  // nothing loaded
    Frames(1);
    EXPECT_THAT(recorder.Take(), ElementsAre("rewarded.displayFailed"));

    Loaded(AdFormat::Rewarded);
    // The failure is used by the next show, not by a load, so the ad is loaded normally first.
    network->FailNextDisplays(AdFormat::Rewarded);
    Sdk::ShowRewardedAd(kRewarded);
    // Eight seconds leave room for a stray displayed or hidden event, which would make the list
    // longer.
    Seconds(8.0);
    EXPECT_THAT(recorder.Take(), ElementsAre("rewarded.displayFailed"));
    EXPECT_FALSE(network->FullScreenAdShowing());
    EXPECT_FALSE(Sdk::IsRewardedAdReady(kRewarded)) << "the failed ad is used up";

    Loaded(AdFormat::Rewarded);
    Loaded(AdFormat::Interstitial);
    Sdk::ShowRewardedAd(kRewarded);
    // The interstitial was loaded just above; it reads as not ready because the video covers the
    // screen.
    EXPECT_FALSE(Sdk::IsInterstitialReady(kInter)) << "nothing is ready over a full-screen ad";
    // Showing it all the same does not throw or wait its turn: it fails through displayFailed,
    // after the video's own event.
    Sdk::ShowInterstitial(kInter);
    Frames(1);
    EXPECT_THAT(recorder.Take(), ElementsAre("rewarded.displayed", "interstitial.displayFailed"));
}

TEST_F(TestNetworkTest, ABannerLoadsWhenCreatedIsPaidOnceShownAndAsksAgainAfterNoAd) {
    network->settings.bannerRetrySeconds = 5.0;
    StartSdk();
    // Asked for before the banner is created, because creating it already starts its first load.
    network->FailNextLoads(AdFormat::Banner);
    Sdk::CreateBanner(kBanner, BannerPosition::BottomCenter);
    Sdk::SetBannerBackgroundColor(kBanner, {0, 0, 0, 1});
    // Shown before anything has loaded, so the later load can be paid at once without another
    // call.
    Sdk::ShowBanner(kBanner);
    Seconds(0.6);
    EXPECT_THAT(recorder.Take(), ElementsAre("banner.loadFailed"));
    EXPECT_TRUE(network->Overlay().banner->Shown()) << "its background shows";
    EXPECT_FALSE(network->Overlay().bannerCreative->Shown());
    EXPECT_EQ(network->Overlay().banner->color, glm::vec4(0, 0, 0, 1));

    // The first load fails at 0.5 s, the retry starts at 5.5 s and answers at 6.0 s. This wait
    // ends at 5.9 s, just before it, and the next one at 6.1 s, just after.
    Seconds(5.3);
    EXPECT_TRUE(recorder.Take().empty()) << "asks again 5 s after, and that load takes 0.5 s";
    Seconds(0.2);
    EXPECT_THAT(recorder.Take(), ElementsAre("banner.loaded", "banner.revenuePaid"));
    EXPECT_TRUE(network->Overlay().bannerCreative->Shown());
    Sdk::HideBanner(kBanner);
    Sdk::ShowBanner(kBanner);
    Seconds(1.0);
    EXPECT_TRUE(recorder.Take().empty()) << "one impression per loaded banner";
    Sdk::DestroyBanner(kBanner);
    Frames(1);
    EXPECT_FALSE(network->Overlay().banner->Shown());
}

TEST_F(TestNetworkTest, CallsThrowWhenATestAsksOrWhenNoSdkRuns) {
    StartSdk();
    // The count covers one call: the first load throws, and the same call right after it goes
    // through.
    network->ThrowOnNextCalls(1);
    EXPECT_THROW(Sdk::LoadInterstitial(kInter), AdSdkError);
    EXPECT_NO_THROW(Sdk::LoadInterstitial(kInter));

    // With the network's object gone no SDK is left to answer, and network must not be used past
    // this line.
    network->gameObject().Destroy();
    EXPECT_THROW(Sdk::ShowRewardedAd(kRewarded), AdSdkError);
    EXPECT_FALSE(Sdk::IsInitialized());
}

TEST_F(TestNetworkTest, WithoutAValidKeyTheSdkNeverStartsAndTheLogDoesNotShowTheKey) {
    // Replaces the fixture's key before Initialize reads it; StartSdk is not used, because it
    // expects the initialized event.
    network->sdkKey = "not-a-key";
    Sdk::Initialize();
    Seconds(1.0);
    EXPECT_TRUE(recorder.Take().empty());
    EXPECT_FALSE(Sdk::IsInitialized());
    const std::vector<std::string> log = Log::TakeRecent();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_THAT(log[0], HasSubstr("no valid SDK key"));
    EXPECT_THAT(log[0], testing::Not(HasSubstr("not-a-key")));

    // A network is present but not started, so the load answers with a failure event. The
    // exception is kept for calls with no network at all.
    Sdk::LoadInterstitial(kInter);
    Frames(1);
    EXPECT_THAT(recorder.Take(), ElementsAre("interstitial.loadFailed"));
}

TEST_F(TestNetworkTest, AHandlerThatThrowsDoesNotStopTheEventsAfterIt) {
    StartSdk();
    Subscriptions failing;
    // Subscribed after the recorder, so the recorder hears displayed first and then this handler
    // throws. The payment raised next must still arrive, and the exception ends up as a log line.
    failing.Add(Interstitial().displayed,
                [](const std::string&, const AdInfo&) { throw std::runtime_error("handler"); });
    Loaded(AdFormat::Interstitial);
    Sdk::ShowInterstitial(kInter);
    Frames(1);
    EXPECT_THAT(recorder.Take(), ElementsAre("interstitial.displayed", "interstitial.revenuePaid"));
    EXPECT_THAT(Log::TakeRecent(), testing::Contains(HasSubstr("ad event handler")));
}

}  // namespace
}  // namespace platform::ads
