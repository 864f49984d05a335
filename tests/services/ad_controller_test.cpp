// The ad controller over the game scene and the desktop's test network: start-up, the
// interstitial cooldown, the load back-off, the reloads, the revenue report and what a failing
// SDK call leaves behind.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ad_scene_fixture.h"

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using Format = platform::ads::AdFormat;

TEST_F(AdSceneTest, StartUpShowsTheBannerAndLoadsBothFullScreenFormats) {
    // Long enough for the loads begun at start-up to finish; later tests rely on about 0.6 s for a
    // single load.
    Seconds(1.0);
    EXPECT_EQ(ads().bannerAdUnitId, ads().androidBannerAdUnitId);
    EXPECT_EQ(ads().rewardedAdUnitId, ads().androidRewardedAdUnitId);
    const nlohmann::json state = Ads();
    EXPECT_TRUE(state["initialized"]);
    EXPECT_TRUE(state["banner"]["shown"]);
    EXPECT_TRUE(state["banner"]["loaded"]);
    EXPECT_TRUE(network().Overlay().banner->Shown());
    EXPECT_EQ(network().Overlay().banner->color, glm::vec4(0, 0, 0, 1)) << "opaque black";
    EXPECT_TRUE(Ready(Format::Interstitial));
    EXPECT_TRUE(Ready(Format::Rewarded));
}

TEST_F(AdSceneTest, WithNoAdsThereIsNoBannerYetBothFormatsLoadAndNothingShows) {
    auto store = std::make_unique<platform::PreferenceStore>(":memory:");
    store->SetInt("NoAds", 1);
    store->SetString("ActiveCubesList", "");
    // The controller reads NoAds as the scene starts, so the preferences have to be filled before
    // the scene is built from them.
    Build(std::move(store));
    Seconds(1.0);
    EXPECT_TRUE(ads().NoAds);
    EXPECT_TRUE(Ads()["banner"].is_null()) << "no banner is created";
    EXPECT_TRUE(Ready(Format::Interstitial));
    EXPECT_TRUE(Ready(Format::Rewarded));
    // With the cooldown over and both ads ready, NoAds is the only reason left for nothing to
    // show.
    CooldownOver();
    ads().ShowInterstitial();
    ads().ShowRewarded();
    ads().ShowBanner();
    Seconds(1.0);
    EXPECT_FALSE(Showing());
    EXPECT_TRUE(Ads()["banner"].is_null());
    EXPECT_TRUE(ads().isInterTimeOver) << "a skipped interstitial starts no cooldown";
}

// The game's start begins the cooldown: one interstitial per 120 s of real time, counted also
// while the game stands still.
TEST_F(AdSceneTest, NoInterstitialInTheFirst120SecondsThenAtMostOnePer120Seconds) {
    std::vector<double> shownAt;
    // Takes a moment on the real clock, not a duration: after askAt(1.0), askAt(60.0) advances 59
    // s. An ad that appears is closed at once so that it cannot block the next request.
    auto askAt = [&](double realSecond) {
        Seconds(realSecond - scene->time.unscaledTime);
        ads().ShowInterstitial();
        if (Showing()) {
            shownAt.push_back(scene->time.unscaledTime);
            network().CloseAd();
        }
    };
    askAt(1.0);
    // Frozen from 1.0 to 119.9, game time has reached only about 1.2 s at the request at 120.1, so
    // a cooldown on game time would refuse it.
    scene->time.timeScale = 0.0f;  // a frozen game counts the cooldown all the same
    askAt(60.0);
    askAt(119.9);
    scene->time.timeScale = 1.0f;
    askAt(120.1);
    askAt(121.0);
    askAt(200.0);
    // The second cooldown began at 120.1: this request comes after 119.9 s and is refused, the one
    // at 240.3 comes after 120.2 s and is granted.
    askAt(240.0);
    askAt(240.3);
    ASSERT_EQ(shownAt.size(), 2u);
    EXPECT_NEAR(shownAt[0], 120.1, 0.02);
    EXPECT_NEAR(shownAt[1], 240.3, 0.02);
    EXPECT_FALSE(ads().isInterTimeOver);
    // The ad shown last has just set the countdown back to its full length.
    EXPECT_NEAR(ads().timeRemaining2, 120.0f, 0.1f);
}

TEST_F(AdSceneTest, AGameOverShowsAnInterstitialOnceTheCooldownIsOverAndPlayGoesOnUnderIt) {
    Seconds(1.0);
    gameplay().GameOverSetUp();
    Seconds(2.5);
    EXPECT_FALSE(Showing()) << "the first 120 s of the run";
    EXPECT_EQ(controller().gameOverCount, 1);

    // 1.0 + 2.5 + 118.0 = 121.5 s since the start, just past the first cooldown.
    Seconds(118.0);
    gameplay().GameOverSetUp();
    EXPECT_TRUE(Showing());
    Seconds(2.5);
    EXPECT_EQ(controller().gameOverCount, 2);
    EXPECT_NE(Throwing(), nullptr) << "the next game is ready under the ad";
    EXPECT_TRUE(Showing()) << "until the player closes it";
}

TEST_F(AdSceneTest, AnInterstitialStillLoadingShowsNothingAndTheNextAskShowsItAtOnce) {
    // Two frames start the load but do not finish it, and with the cooldown lifted the missing ad
    // is the only obstacle.
    Frames(2);
    CooldownOver();
    ASSERT_EQ(Ads()["interstitial"]["loading"], true);
    ads().ShowInterstitial();
    Frames(1);
    EXPECT_FALSE(Showing());
    EXPECT_TRUE(ads().isInterTimeOver) << "the cooldown is not touched";
    // Had the refused request started the cooldown, the one below would have to wait 120 s
    // although no ad was seen.
    EXPECT_FALSE(ads().startInterCooldown);

    Seconds(0.6);
    ads().ShowInterstitial();
    EXPECT_TRUE(Showing());
    EXPECT_FALSE(ads().isInterTimeOver);
    EXPECT_TRUE(ads().startInterCooldown);
}

TEST_F(AdSceneTest, FailedLoadsInARowWaitTwoFourEightSixteenThirtyTwoThenSixtyFourSeconds) {
    for (Format format : {Format::Interstitial, Format::Rewarded}) {
        SCOPED_TRACE(platform::ads::FormatName(format));
        // A fresh scene for each format, so the attempts and load counts of the first pass do not
        // leak into the second.
        Build();
        network().FailNextLoads(format, 7);
        Seconds(0.1);
        ASSERT_EQ(Loads(format), 1) << "the first load, at start";
        // The wait is two to the power of the failures in a row, with the exponent held at 6: the
        // first gives 2, the sixth 64, and the seventh stays at 64 instead of 128.
        EXPECT_EQ(ReloadDelays(format, 7), (std::vector<double>{2, 4, 8, 16, 32, 64, 64}));
        Seconds(0.6);
        EXPECT_TRUE(Ready(format)) << "the eighth load got an ad";
        // A reference, so the two checks below read the counter as it stands then: 0 after the
        // successful load, 1 after the next failure.
        const int& attempts =
            format == Format::Interstitial ? ads().interRetryAttempt : ads().rewardedRetryAttempt;
        EXPECT_EQ(attempts, 0);

        // shown, closed (which loads again at once), failing once more: 2 s again
        CooldownOver();
        format == Format::Interstitial ? ads().ShowInterstitial() : ads().ShowRewarded();
        ASSERT_TRUE(Showing());
        // Queued before the ad is closed, because closing it brings on the load that is meant to
        // fail.
        network().FailNextLoads(format, 1);
        network().CloseAd();
        const int before = Loads(format);
        Frames(1);
        EXPECT_EQ(Loads(format), before + 1);
        EXPECT_EQ(ReloadDelays(format, 1), std::vector<double>{2});
        EXPECT_EQ(attempts, 1);
    }
}

TEST_F(AdSceneTest, TheBackOffWaitsOnGameTimeWhichStandsStillInAFrozenGame) {
    network().FailNextLoads(Format::Interstitial, 1);
    Seconds(0.6);
    ASSERT_EQ(ads().interRetryAttempt, 1);
    EXPECT_NEAR(ads().InterstitialReloadIn(), 2.0, 0.1);
    const int before = Loads(Format::Interstitial);
    scene->time.timeScale = 0.0f;
    // Five times the pending wait in real time, so a timer on the real clock would have fired.
    Seconds(10.0);
    EXPECT_EQ(Loads(Format::Interstitial), before);
    EXPECT_NEAR(ads().InterstitialReloadIn(), 2.0, 0.1) << "no nearer than before the freeze";
    scene->time.timeScale = 1.0f;
    Seconds(2.1);
    EXPECT_EQ(Loads(Format::Interstitial), before + 1);
    // A negative answer stands for no reload pending.
    EXPECT_LT(ads().InterstitialReloadIn(), 0.0) << "none waits any more";
}

struct ReloadCase {
    Format format;
    bool displayFails;  // else the player closes it
};

// Joins the scene fixture with a parameter, so both formats go through both ways for an ad to end.
class ReloadTest : public AdSceneTest, public testing::WithParamInterface<ReloadCase> {};

TEST_P(ReloadTest, AnAdThatFailsToShowOrIsClosedIsLoadedAgainAtOnce) {
    const ReloadCase c = GetParam();
    Seconds(1.0);
    CooldownOver();
    const int before = Loads(c.format);
    // Has to be set before the request. Nothing is on screen after a failed display, so that case
    // skips CloseAd.
    if (c.displayFails) network().FailNextDisplays(c.format);
    if (c.format == Format::Interstitial)
        ads().ShowInterstitial();
    else
        ads().ShowRewarded();
    if (!c.displayFails) {
        Seconds(1.0);
        // Shows that the load counted below was brought on by closing the ad, not by showing it.
        EXPECT_EQ(Loads(c.format), before) << "no load while it shows";
        network().CloseAd();
    }
    Frames(1);
    EXPECT_EQ(Loads(c.format), before + 1);
    Seconds(0.6);
    EXPECT_TRUE(Ready(c.format));
}

INSTANTIATE_TEST_SUITE_P(Formats, ReloadTest,
                         testing::Values(ReloadCase{Format::Interstitial, true},
                                         ReloadCase{Format::Interstitial, false},
                                         ReloadCase{Format::Rewarded, true},
                                         ReloadCase{Format::Rewarded, false}));

TEST_F(AdSceneTest, EveryPaidImpressionIsReportedWithItsSixParametersInOrder) {
    Seconds(1.0);
    // Taking the events also removes them, so the banner's is out of the way and the later count
    // covers the two full-screen ads.
    std::vector<platform::ServiceEvent> banner = Impressions();
    ASSERT_EQ(banner.size(), 1u);
    EXPECT_EQ(banner[0].parameters["ad_format"], "BANNER");

    CooldownOver();
    ads().ShowInterstitial();
    Frames(1);
    // With status 0 the rewarded revenue writes its crash-log line; the next test gets none from
    // an unset function or from 3.
    ads().dbDependencyStatus = [] { return 0; };
    network().CloseAd();
    Seconds(0.6);
    ads().ShowRewarded();
    // Lets the rewarded ad run long enough to grant its reward, which the log line checked at the
    // end depends on.
    Seconds(7.0);
    const std::vector<platform::ServiceEvent> sent = Impressions();
    ASSERT_EQ(sent.size(), 2u);
    for (const platform::ServiceEvent& e : sent) {
        EXPECT_EQ(e.service, platform::EventService::Analytics);
        // The order is kept in a list apart from the values, so it is compared on its own.
        EXPECT_EQ(e.parameterOrder,
                  (std::vector<std::string>{"ad_platform", "ad_source", "ad_unit_name", "ad_format",
                                            "value", "currency"}));
        EXPECT_EQ(e.parameters["ad_platform"], ads().adPlatformName);
        EXPECT_EQ(e.parameters["ad_source"], "Desktop Test Network");
        EXPECT_EQ(e.parameters["currency"], "USD");
        EXPECT_TRUE(e.parameters["value"].is_number_float());
    }
    EXPECT_EQ(sent[0].parameters["ad_format"], "INTER");
    EXPECT_EQ(sent[0].parameters["ad_unit_name"], ads().interstitialAdUnitId);
    EXPECT_EQ(sent[1].parameters["ad_format"], "REWARDED");
    EXPECT_EQ(sent[1].parameters["value"], network().settings.rewardedRevenue);
    EXPECT_THAT(platform::CrashLog::TakeRecent(),
                ElementsAre("OnRewardedAdRevenuePaidEvent called"))
        << "only the rewarded revenue, and only while the database is available";
    EXPECT_THAT(platform::Log::TakeRecent(), Contains("Rewarded user: 1 test reward"));
}

TEST_F(AdSceneTest, ARewardedRevenueLeavesNoCrashLogLineWhileTheDatabaseIsUnavailable) {
    Seconds(1.0);
    Impressions();  // the banner's
    // Two ways to be unavailable: an empty function, which would throw if it were called, and one
    // that returns something other than 0.
    for (std::function<int()> status :
         {std::function<int()>{}, std::function<int()>([] { return 3; })}) {
        ads().dbDependencyStatus = status;
        ads().ShowRewarded();
        Seconds(7.0);
        // Closing starts the next load, and the wait after it gives the second pass an ad to show.
        network().CloseAd();
        Seconds(0.6);
    }
    // The analytics events go out in both cases; only the crash-log line depends on the database.
    EXPECT_EQ(Impressions().size(), 2u);
    EXPECT_TRUE(platform::CrashLog::TakeRecent().empty());
}

// The label is the prefix expected in the crash log as well as the test's name, so it follows the
// logged text: LoadRewarded stands for LoadRewardedAd.
struct GuardedCall {
    const char* label;
    std::function<void(AdController&)> call;
};

class GuardedCallTest : public AdSceneTest, public testing::WithParamInterface<GuardedCall> {};

TEST_P(GuardedCallTest, AFailingSdkCallIsLoggedWrittenToTheCrashLogAndThrownOn) {
    Seconds(1.0);
    // During the cooldown ShowInterstitial would return before it reached the SDK, and the
    // prepared failure would not be used.
    CooldownOver();
    platform::Log::TakeRecent();
    // Set after start-up, so the one failure hits the call under test and not a load made by the
    // scene.
    network().ThrowOnNextCalls(1);
    EXPECT_THROW(GetParam().call(ads()), platform::ads::AdSdkError);
    const std::vector<std::string> crash = platform::CrashLog::TakeRecent();
    ASSERT_EQ(crash.size(), 1u);
    EXPECT_THAT(crash[0], testing::StartsWith(std::string(GetParam().label) + " Exception: "));
    EXPECT_THAT(crash[0], HasSubstr("test failure of"));
    // The same line must stand in both logs, word for word.
    EXPECT_THAT(platform::Log::TakeRecent(), Contains(crash[0]));
}

INSTANTIATE_TEST_SUITE_P(
    Operations, GuardedCallTest,
    testing::Values(GuardedCall{"ShowBanner", [](AdController& a) { a.ShowBanner(); }},
                    GuardedCall{"LoadInterstitial", [](AdController& a) { a.LoadInterstitial(); }},
                    GuardedCall{"ShowInterstitial", [](AdController& a) { a.ShowInterstitial(); }},
                    GuardedCall{"LoadRewarded", [](AdController& a) { a.LoadRewardedAd(); }},
                    GuardedCall{"ShowRewarded", [](AdController& a) { a.ShowRewarded(); }}),
    [](const auto& info) { return std::string(info.param.label); });

// What the rethrown exception reaches: the engine's boundary, which logs it, and the game goes on.
TEST_F(AdSceneTest, AFailingSdkCallNeverStopsTheGame) {
    // With no such buff left, pressing its button asks for a rewarded video.
    prefs().SetInt("ColorCubeCount", 0);
    Seconds(1.0);
    platform::Log::TakeRecent();

    // a buff button asking for a video, as the player presses it
    network().ThrowOnNextCalls(1);
    // Click still reports a hit although the handler threw: the canvas catches the exception and
    // logs it.
    ASSERT_TRUE(InterfaceCanvas::Instance->canvas.Click(*ui().colorCubeButton));
    EXPECT_THAT(platform::Log::TakeRecent(), Contains(HasSubstr("widget's handler")));
    EXPECT_FALSE(Showing());
    Seconds(1.0);
    ASSERT_TRUE(InterfaceCanvas::Instance->canvas.Click(*ui().colorCubeButton));
    EXPECT_TRUE(Showing()) << "the next press shows the video";
    network().CloseAd();
    Seconds(0.6);

    // a delayed reload, in a timed task
    network().FailNextLoads(Format::Interstitial, 1);
    CooldownOver();
    ads().ShowInterstitial();
    network().CloseAd();
    Seconds(0.7);
    ASSERT_EQ(ads().interRetryAttempt, 1);
    // Only now, with the reload already waiting; set earlier, the exception would have struck
    // ShowInterstitial or the load after closing.
    network().ThrowOnNextCalls(1);
    Seconds(2.0);
    EXPECT_THAT(platform::Log::TakeRecent(), Contains(HasSubstr("timed task")));
    // The crash log has not been emptied since the button press, so it holds both failures in the
    // order they happened.
    EXPECT_THAT(
        platform::CrashLog::TakeRecent(),
        ElementsAre(HasSubstr("ShowRewarded Exception"), HasSubstr("LoadInterstitial Exception")));
    // Time must still advance at its normal rate after two exceptions, one from a click and one
    // from a timer.
    const double before = Now();
    Seconds(1.0);
    EXPECT_NEAR(Now() - before, 1.0, 0.02) << "the game runs on";
}

}  // namespace
