// The ads through the headless protocol: failures made on request, the back-off and the
// cooldown in the state dump, a full-screen ad that covers the interface, and a failing SDK
// call that the session survives.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game_process.h"

namespace {

using testing::Contains;
using testing::HasSubstr;

// Each test sends one fixed list of commands and reads the answers by index afterwards, so
// inserting or removing a command shifts every index checked below it.
class AdsHeadlessTest : public GameProcessTest {
  protected:
    // The checks are EXPECT because a function that returns a value cannot use ASSERT. After a
    // failed run the list may be shorter than the commands, so callers assert its size before they
    // index it.
    std::vector<json> Run(const std::vector<std::string>& commands) {
        const ChildResult r = PlayHeadless(commands);
        EXPECT_TRUE(r.started);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::vector<json> answers = JsonLines(r.out);
        EXPECT_EQ(answers.size(), commands.size()) << r.out;
        return answers;
    }
};

TEST_F(AdsHeadlessTest, FailedLoadsBackOffAndAFullScreenAdCoversTheInterfaceUntilClosed) {
    const std::vector<json> a = Run({
        R"({"cmd":"set","pref":"ActiveCubesList","text":""})",
        R"({"cmd":"set","pref":"ColorCubeCount","int":0})",
        R"({"cmd":"ads","next":"loadFail","format":"interstitial","count":6})",
        R"({"cmd":"advance","seconds":1})",
        R"({"cmd":"state"})",                             // 4: the first failure
        R"({"cmd":"advance","seconds":64.5})",            // 2 + 4 + 8 + 16 + 32, each load 0.5 s
        R"({"cmd":"state"})",                             // 6: the sixth failure
        R"({"cmd":"click","widget":"colorCubeButton"})",  // 7: asks for a video
        R"({"cmd":"click","widget":"retryButton"})",      // 8: under the video
        R"({"cmd":"key","key":"back"})",                  // 9: not closable yet
        R"({"cmd":"state"})",                             // 10
        R"({"cmd":"ads","action":"close"})",              // 11
        R"({"cmd":"state"})",                             // 12
        R"({"cmd":"app","event":"quit"})",
    });
    ASSERT_EQ(a.size(), 14u);
    const json& first = a[4];
    EXPECT_EQ(first["AdController"]["interRetryAttempt"], 1);
    // The failure at 0.5 s set a wait of 2 s, which ends at 2.5 s; at 1 s that leaves 1.5 s.
    EXPECT_NEAR(first["AdController"]["interReloadIn"].get<double>(), 1.5, 0.05);
    EXPECT_FALSE(first["AdController"]["isInterTimeOver"]) << "the start began the cooldown";
    EXPECT_NEAR(first["AdController"]["timeRemaining2"].get<double>(), 119.0, 0.05);
    EXPECT_EQ(first["ads"]["pending"]["loadFail"]["interstitial"], 5);
    EXPECT_TRUE(first["ads"]["banner"]["shown"]);
    EXPECT_TRUE(first["ads"]["rewarded"]["ready"]);

    const json& sixth = a[6];
    EXPECT_EQ(sixth["AdController"]["interRetryAttempt"], 6);
    // The sixth failure at 65 s starts a wait of 64 s, and half a second of it has passed.
    EXPECT_NEAR(sixth["AdController"]["interReloadIn"].get<double>(), 63.5, 0.05);
    EXPECT_EQ(sixth["ads"]["interstitial"]["loads"], 6);
    const std::string log = sixth["log"].dump();
    // The 2 s wait is not looked for here: it followed the first failure, before the earlier state
    // dump.
    for (const char* wait : {"in 4 s", "in 8 s", "in 16 s", "in 32 s", "in 64 s"})
        EXPECT_THAT(log, HasSubstr(std::string("loading again ") + wait));

    EXPECT_EQ(a[7]["landed"], true);
    EXPECT_EQ(a[8]["landed"], false) << "a full-screen ad covers the buttons";
    const json& covered = a[10];
    EXPECT_EQ(covered["ads"]["showing"]["format"], "rewarded");
    EXPECT_EQ(covered["ads"]["overlay"]["title"], "Test rewarded video");
    EXPECT_EQ(covered["ads"]["overlay"]["countdown"], "6");
    // The retry click opens this popup when it lands, so a hidden popup confirms that the video
    // caught it.
    EXPECT_FALSE(covered["ui"]["warningPopupScreen"]["shown"]);
    EXPECT_EQ(a[11]["closed"], true);
    EXPECT_TRUE(a[12]["ads"]["showing"].is_null());
    EXPECT_TRUE(a[12]["ads"]["rewarded"]["loading"]) << "a closed video loads again at once";
    EXPECT_EQ(a[12]["buffs"]["ColorCubeCount"], 0) << "a video left early pays nothing";
}

// Restarting ends the game as a game over does, which asks for an interstitial.
TEST_F(AdsHeadlessTest, NoInterstitialInTheFirst120SecondsOfARunThenOnePer120Seconds) {
    // A restart takes two clicks: this one opens the warning popup and the next accepts it, which
    // ends the game.
    const std::string retry = R"({"cmd":"click","widget":"retryButton"})";
    const std::string accept =
        R"({"cmd":"click","widget":"warningPopupScreen.warningPopupScreenCard.warningAcceptButton"})";
    // The game overs come at about 60, 121.5 and 151.5 s. The ad shown at the second one has to be
    // closed before the third, or it would cover the buttons.
    const std::vector<json> a = Run({
        R"({"cmd":"advance","seconds":60})",
        retry,
        accept,
        R"({"cmd":"state"})",  // 3: at 60 s
        R"({"cmd":"advance","seconds":61.5})",
        retry,
        accept,
        R"({"cmd":"state"})",  // 7: at 121.5 s
        R"({"cmd":"ads","action":"close"})",
        R"({"cmd":"advance","seconds":30})",
        retry,
        accept,
        R"({"cmd":"state"})",  // 12: at 151.5 s
        R"({"cmd":"app","event":"quit"})",
    });
    ASSERT_EQ(a.size(), 14u);
    // If a click missed, no game over would happen, and a missing ad would prove nothing about the
    // cooldown.
    for (size_t i : {1u, 2u, 5u, 6u, 10u, 11u}) EXPECT_EQ(a[i]["landed"], true) << i;
    EXPECT_EQ(a[3]["GameController"]["gameOverCount"], 1);
    EXPECT_TRUE(a[3]["ads"]["showing"].is_null()) << "the first 120 s";
    EXPECT_EQ(a[7]["GameController"]["gameOverCount"], 2);
    EXPECT_EQ(a[7]["ads"]["showing"]["format"], "interstitial");
    // Showing the ad starts the 120 s afresh.
    EXPECT_NEAR(a[7]["AdController"]["timeRemaining2"].get<double>(), 120.0, 0.05);
    EXPECT_EQ(a[8]["closed"], true);
    EXPECT_EQ(a[12]["GameController"]["gameOverCount"], 3);
    EXPECT_TRUE(a[12]["ads"]["showing"].is_null()) << "30 s after the last one";
    // An ad is loaded and waiting, so its absence from the screen comes from the cooldown and not
    // from a failed load.
    EXPECT_TRUE(a[12]["ads"]["interstitial"]["ready"]);
    EXPECT_NEAR(a[12]["AdController"]["timeRemaining2"].get<double>(), 90.0, 0.1)
        << "the clicks run a frame each";
}

// The requested throw is used up by the first click, so the second click gets past that call and
// fails at the display step instead. The four requests after it are each refused: an unknown kind,
// a throw with a format, a count of zero and an unknown action.
TEST_F(AdsHeadlessTest, AFailingSdkCallIsLoggedAndTheSessionGoesOn) {
    const std::vector<json> a = Run({
        R"({"cmd":"set","pref":"ColorCubeCount","int":0})",
        R"({"cmd":"advance","seconds":6})",  // past the loading screen
        R"({"cmd":"ads","next":"throw"})",
        R"({"cmd":"click","widget":"colorCubeButton"})",
        R"({"cmd":"advance","seconds":0.5})",
        R"({"cmd":"state"})",
        R"({"cmd":"ads","next":"displayFail","format":"rewarded"})",
        R"({"cmd":"click","widget":"colorCubeButton"})",
        R"({"cmd":"state"})",
        R"({"cmd":"ads","next":"nothing"})",
        R"({"cmd":"ads","next":"throw","format":"rewarded"})",
        R"({"cmd":"ads","next":"loadFail","count":0})",
        R"({"cmd":"ads","action":"skip"})",
        R"({"cmd":"app","event":"quit"})",
    });
    ASSERT_EQ(a.size(), 14u);
    EXPECT_EQ(a[3]["ok"], true);
    const json& after = a[5];
    EXPECT_THAT(after["crashLog"],
                Contains("ShowRewarded Exception: test failure of IsRewardedAdReady"));
    EXPECT_THAT(after["log"].dump(), HasSubstr("Uncaught exception in a widget's handler"));
    EXPECT_EQ(after["ads"]["pending"]["throw"], 0);
    EXPECT_TRUE(after["ads"]["showing"].is_null());

    EXPECT_TRUE(a[8]["ads"]["showing"].is_null()) << "the display failed";
    EXPECT_THAT(a[8]["log"].dump(), HasSubstr("Test display failure"));
    for (size_t i = 9; i <= 12; ++i) EXPECT_EQ(a[i]["ok"], false) << a[i];
    const std::string everything = a[5].dump() + a[8].dump();
    EXPECT_THAT(everything, testing::Not(HasSubstr("sdk_key")));
}

}  // namespace
