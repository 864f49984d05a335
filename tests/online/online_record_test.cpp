// The player's record against the real server: creation on the first online start, the merge
// of the best score on later starts, the uploads, and the offline starts.
#include <gtest/gtest.h>

#include "online_fixture.h"

namespace {

using Record = OnlineSceneFixture;

// Follows one player's record through successive starts: a start creates or reads it, setters
// change it, and Node returns what the server holds once the write queue is empty.
// KnownOnlineScore tells the tests how far a start has come, 0 for a fresh record here and 500 for
// one read back with that score. The preference file and data directory outlive each Start, so
// values stored during one run are what the next start finds. Stopping the server turns the
// following starts into offline ones.
bool IsDigits(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

TEST_F(Record, FirstOnlineStartClearsTheLocalScoresAndCreatesTheRecord) {
    WithPrefs([](platform::PreferenceStore& p) {
        p.SetString("PlayerBestScore", "300");
        p.SetString("PlayerScore", "40");
        p.SetString("PlayerAltModScore", "7");
        p.SetString("nick-name", "Ada");
        p.SetInt("PLAYER_FLAG", 58);
    });
    Start();
    ASSERT_TRUE(FramesUntil([&] { return online().KnownOnlineScore() == 0; }));
    EXPECT_FALSE(prefs().HasKey("PlayerBestScore"));
    EXPECT_FALSE(prefs().HasKey("PlayerScore"));
    EXPECT_FALSE(prefs().HasKey("PlayerAltModScore"));
    EXPECT_TRUE(controller().openInfoPopup) << "the info popup opens at the next game load";
    const nlohmann::json node = Node();
    EXPECT_EQ(node["name"], "Ada");
    EXPECT_EQ(node["score"], 0);
    EXPECT_EQ(node["userId"], online().userId);
    EXPECT_EQ(node["flag"], 58);
    EXPECT_EQ(node["clientVersion"], 10);
    // Asserted first because IsDigits takes a string, and converting a JSON value of another type
    // to one would throw.
    ASSERT_TRUE(node["lastUpdateTime"].is_string());
    EXPECT_TRUE(IsDigits(node["lastUpdateTime"]));
    EXPECT_EQ(prefs().GetString("lastLoginService"), OnlineDbManager::kServiceText);
    EXPECT_EQ(prefs().GetString("autoloadLogin"), "failed");
    // the device keeps its identifier from start to start
    const std::string id = online().userId;
    EXPECT_EQ(id.size(), 32u);
    Start();
    Frames(1);
    EXPECT_EQ(online().userId, id);
}

// A record holding 500, and the local best the next start finds.
struct MergeCase {
    const char* local;
    // The greater of the local best and the record's 500: 300 gives 500, 800 stays 800 and 0 gives
    // 500.
    std::int64_t merged;
};

TEST_F(Record, TheStoredBestMergesIntoTheLocalOneAndIsNeverLowered) {
    for (const MergeCase c : {MergeCase{"300", 500}, MergeCase{"800", 800}, MergeCase{"0", 500}}) {
        SCOPED_TRACE(c.local);
        // Each case needs a record that starts at 0. Removing the data directory drops the
        // device's identifier, so the next start makes a new one and with it a new record. The
        // service settings are in that directory too, which is why PointAt has to write them
        // again.
        std::filesystem::remove_all(saveDir);
        std::filesystem::create_directories(saveDir);
        std::filesystem::remove(dir.File("prefs.sqlite"));
        PointAt(server.Url());
        Start();
        ASSERT_TRUE(FramesUntil([&] { return online().KnownOnlineScore() == 0; }));
        online().SetScore(500);
        ASSERT_EQ(Node()["score"], 500);

        // Set while the first start is still running; the store is closed by the next Start, which
        // then reads this value as the local best.
        prefs().SetString("PlayerBestScore", c.local);
        Start();
        ASSERT_TRUE(FramesUntil([&] { return online().KnownOnlineScore() == 500; }));
        EXPECT_EQ(prefs().GetString("PlayerBestScore"), std::to_string(c.merged));
        EXPECT_EQ(online().Score, c.merged);
        EXPECT_EQ(controller().PlayerBestScore, c.merged) << "the game plays on the merged best";
        EXPECT_EQ(Node()["score"], 500) << "the merge itself uploads nothing";

        // a best below the one known online is never uploaded
        online().SetScore(120);
        EXPECT_EQ(Node()["score"], 500);
        // the next rise of the best uploads it
        controller().PlayerScore = c.merged;
        controller().IncreaseScore(8, false);
        EXPECT_EQ(Node()["score"], c.merged + 8);
    }
}

TEST_F(Record, ALaterStartWritesThisBuildsVersionAndKeepsTheStoredFlagAndName) {
    WithPrefs([](platform::PreferenceStore& p) { p.SetString("nick-name", "Bo"); });
    Start();
    ASSERT_TRUE(FramesUntil([&] { return online().KnownOnlineScore() == 0; }));
    // the country this start detects goes up first
    ASSERT_TRUE(
        FramesUntil([&] { return Node().value("flag", -1) == prefs().GetInt("PLAYER_FLAG", -1); }));
    // The values differ from what the start itself wrote: version 3 against this build's 10, and
    // Cleo against the stored Bo. The next start must raise the version again but take over the
    // flag and the name. Setting the flag before the detected country has gone up could let that
    // upload replace 169.
    online().SetVersion(3);
    online().SetFlag(169);
    online().SetUsername("Cleo");
    ASSERT_EQ(Node()["clientVersion"], 3);

    Start();
    ASSERT_TRUE(FramesUntil([&] { return prefs().GetString("nick-name") == "Cleo"; }));
    EXPECT_TRUE(FramesUntil([&] { return prefs().GetInt("clientVersion", 0) == 10; }));
    EXPECT_EQ(Node()["clientVersion"], 10);
    EXPECT_EQ(prefs().GetInt("PLAYER_FLAG", 0), 169);
    EXPECT_EQ(online().Username, "Cleo");
}

TEST_F(Record, ANodeWithoutANameUsesTheLocalOrTheFallbackNameAndStaysNameless) {
    Start();  // no nickname stored: the record is made with an empty one
    ASSERT_TRUE(FramesUntil([&] { return online().KnownOnlineScore() == 0; }));
    // Writing null removes the key from the node, which is not the same as an empty name.
    online().Database()->Root().Child("UsersV2/" + online().userId + "/name").SetValue(nullptr);
    ASSERT_FALSE(Node().contains("name"));

    prefs().DeleteKey("nick-name");
    Start();
    // Start builds the scene without running it, so a frame passes before userId is read.
    Frames(1);
    const std::string fallback = "user_" + online().userId.substr(0, 6);
    ASSERT_TRUE(FramesUntil([&] { return online().Username == fallback; }));
    EXPECT_EQ(prefs().GetString("nick-name"), fallback);
    EXPECT_FALSE(Node().contains("name")) << "a fallback name is not uploaded";
}

TEST_F(Record, OfflineStartsLoadOnlyWhatAnOnlineStartLeft) {
    server.Stop();
    WithPrefs([](platform::PreferenceStore& p) { p.SetString("PlayerBestScore", "70"); });
    Start();
    ASSERT_TRUE(FramesUntil([&] { return online().LoggedIn(); }));
    EXPECT_FALSE(prefs().HasKey("lastLoginService")) << "a first start offline loads nothing";
    EXPECT_FALSE(prefs().HasKey("eraseOnce"));
    online().SetScore(90);  // offline: nothing is handed to the database
    EXPECT_EQ(online().Database()->PendingWrites(), 0u);
    // A single SetFlag queues two writes. With the server stopped they cannot go out, so the count
    // stays at 2.
    online().SetFlag(12);  // the other writes wait in the queue
    EXPECT_EQ(online().Database()->PendingWrites(), 2u);
}

TEST_F(Record, AnOfflineStartAfterAnOnlineOneTakesTheCachedRank) {
    Start();
    // Waits for the cached reply as well as the record, because the offline start below takes its
    // rank and list from that key.
    ASSERT_TRUE(FramesUntil([&] {
        return online().KnownOnlineScore() == 0 && prefs().HasKey("PreviousLeaderBoardData");
    }));
    EXPECT_EQ(online().Rank, 1) << "the only player";
    EXPECT_EQ(prefs().GetInt("PLAYER_GLOBAL_PLACEMENT", 0), 1);
    EXPECT_FALSE(prefs().GetString("LeaderBoardDataTime").empty());

    server.Stop();
    prefs().SetString("PlayerBestScore", "70");
    // A wrong placement on purpose: if the start used it, Rank would be 9, so 1 can come only from
    // the cached reply.
    prefs().SetInt("PLAYER_GLOBAL_PLACEMENT", 9);
    Start();
    ASSERT_TRUE(FramesUntil([&] { return online().LoggedIn(); }));
    EXPECT_EQ(online().Rank, 1) << "taken from the cached reply";
    ASSERT_TRUE(online().LeaderboardDatas.has_value());
    EXPECT_EQ(online().LeaderboardDatas->userList.size(), 1u);
    EXPECT_EQ(prefs().GetInt("PLAYER_GLOBAL_PLACEMENT", 0), 1);
    EXPECT_EQ(online().Score, 0) << "the first offline load starts from zero";
    EXPECT_EQ(prefs().GetInt("eraseOnce", 0), 1);
    // The first offline load gave 0 and set eraseOnce but left the stored 70 in place, so this
    // second one can pick it up.
    Start();
    ASSERT_TRUE(FramesUntil([&] { return online().LoggedIn(); }));
    EXPECT_EQ(online().Score, 70) << "later offline loads take the local best";
}

}  // namespace
