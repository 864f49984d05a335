// The leaderboard screen against the real server: the rows a reply becomes, the player's own
// row, what two devices see of each other, and what opening the screen does and does not do.
// The numbering and layout rules themselves are leaderboard_layout_test's.
#include <filesystem>

#include <gtest/gtest.h>

#include "core/number_format.h"
#include "online/flag_sprites.h"
#include "online/leaderboard.h"
#include "online/profile_handler.h"
#include "online_fixture.h"
#include "platform/audio/audio_record.h"
#include "platform/net/answer_dropping_proxy.h"
#include "platform/services/analytics.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "seeded_players.h"
#include "ui/interface_canvas.h"
#include "ui/ui_controller.h"

namespace {

// Runs the path from a start to the drawn rows: records go onto a live server, Start builds the
// scene, RowsBuilt waits for the login and the reply, and the tests read the widgets through Rows
// and PlayerRow. Start replaces the scene, so ids and texts needed after it are kept as copies.
// UseDevice has to come before WithPrefs and Start, because it selects the preference file both of
// them open. The server keeps its records between the starts of one test, which lets one device
// find what another uploaded.
constexpr const char* kMarkup = "<color=red>x</color>";
const glm::vec4 kRed{1, 0, 0, 1};

/// What one row shows.
struct Shown {
    std::string rank, name, score;
    glm::vec4 nameColor{0};
    int flag = 0;
};

class LeaderboardScreen : public OnlineSceneFixture {
  protected:
    Leaderboard& board() { return *Leaderboard::Instance; }
    UIController& ui() { return *UIController::Instance; }

    /// Waits for this start's rows.
    bool RowsBuilt() {
        // All three conditions are needed: login and request can be done while the list is still
        // empty. An offline start builds no rows, so there this would run into the time limit and
        // return false; those tests wait for LoggedIn alone.
        return FramesUntil([&] {
            return online().LoggedIn() && online().JsonRequestDone() && !board().Rows().empty();
        });
    }
    static const platform::Label& LabelOf(const platform::Widget& row, const char* name) {
        const auto* label = row.Find<platform::Label>(name);
        EXPECT_NE(label, nullptr) << name;
        return *label;
    }
    // Copies the texts and colours out of the labels, so a list taken earlier can be compared with
    // the rows after they change. The flag comes from the row's data, not from its image, which
    // needs its own check.
    std::vector<Shown> Rows() {
        std::vector<Shown> out;
        for (const Leaderboard::Row& r : board().Rows()) {
            const platform::Label& name = LabelOf(*r.widget, "Username_Text");
            out.push_back({LabelOf(*r.widget, "Rank_Text").text, name.text,
                           LabelOf(*r.widget, "Score_Text").text, name.color, r.flag});
        }
        return out;
    }
    // Finds the row by widget identity with LeaderBoardPlayerNameHolder, not by name or colour, so
    // those can be tested independently. Returns -1 when no row is that widget.
    int PlayerRow() {
        for (size_t i = 0; i < board().Rows().size(); ++i)
            if (board().Rows()[i].widget == board().LeaderBoardPlayerNameHolder) return int(i);
        return -1;
    }
    /// What the player reads on a row's name label once it is laid out and drawn.
    std::string DrawnName(size_t row) {
        // Rows reads the label's text field; this reads what is handed to drawing, where
        // interpreted markup would show up as missing tags.
        InterfaceCanvas::Instance->canvas.Layout(scene->screen.width, scene->screen.height);
        return LabelOf(*board().Rows()[row].widget, "Username_Text").TextDraw().text;
    }
    void Open() { ui().OnLeaderboardButtonPressed(); }
    void BackKey() {
        // The event is queued, so the screen reacts to it during the frame that follows.
        scene->input.Queue(platform::Input::EventType::Back);
        Frames(1);
    }
};

// The sprite a row's flag image must show: its flag, else the default one, else none at all
// (the flag images are installed apart from the game).
std::string ExpectedSprite(int flag) {
    // The order is the rule: the row's own flag wins, and the default is tried when that file does
    // not exist. An empty result means the image has to be inactive.
    for (const std::string& sprite : {FlagSprite(flag), FlagSprite(kDefaultFlag)})
        if (std::filesystem::exists(sprite)) return sprite;
    return "";
}

struct ReplyCase {
    const char* what;
    const char* device;
    std::string nickName;  ///< the local nickname of the device's first start
    // The expected rank text of each row from the top; its length is also the expected number of
    // rows.
    std::vector<int> ranks;
    int rank;  ///< the player's rank as taken from the reply
};

// Appends first to last behind the ranks in before, so Ranks(47, 57, Ranks(1, 10)) gives 1 to 10
// and then 47 to 57, 21 in all.
std::vector<int> Ranks(int first, int last, std::vector<int> before = {}) {
    for (int r = first; r <= last; ++r) before.push_back(r);
    return before;
}

TEST_F(LeaderboardScreen, TheServersReplyBecomesTheRowsWithThePlayersOwnInRed) {
    std::vector<SeededPlayer> ahead = PlayersAhead(56);
    ahead[0].name = kMarkup;  // anyone's text, shown as written
    SeedPlayers(server.Url(), ahead);
    const std::string tooLong(200, 'n');  // over the server's limit: the record is refused
    const std::vector<ReplyCase> cases = {
        {"ranked 57: the top ten, then the ten above the player", "first", "Me",
         Ranks(47, 57, Ranks(1, 10)), 57},
        {"no record: index -1, the top ten and an extra row", "second", tooLong, Ranks(1, 11), 0},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.what);
        UseDevice(c.device);
        WithPrefs([&](platform::PreferenceStore& p) {
            p.SetString("nick-name", c.nickName);
            p.SetInt("PLAYER_FLAG", 58);
        });
        platform::Log::TakeRecent();
        Start();
        ASSERT_TRUE(RowsBuilt());
        EXPECT_EQ(online().Rank, c.rank);

        const std::vector<Shown> rows = Rows();
        ASSERT_EQ(rows.size(), c.ranks.size());
        const int player = int(rows.size()) - 1;  // last in both: the reply ends with the player
        EXPECT_EQ(PlayerRow(), player);
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(rows[i].rank, std::to_string(c.ranks[i]));
            if (int(i) == player) continue;
            const int seeded = c.ranks[i] - 1;
            EXPECT_EQ(rows[i].name, ahead[size_t(seeded)].name);
            EXPECT_EQ(rows[i].score, ConvertScoresToSplitted(ahead[size_t(seeded)].score));
            EXPECT_EQ(rows[i].flag, seeded);
            EXPECT_NE(rows[i].nameColor, kRed);
        }
        EXPECT_EQ(rows[size_t(player)].name, c.nickName);
        EXPECT_EQ(rows[size_t(player)].nameColor, kRed);
        EXPECT_EQ(rows[size_t(player)].score, "0");
        EXPECT_EQ(rows[size_t(player)].flag, 58) << "the stored flag";
        // with a row more where the ranks jump (from rank 10 to the player's neighbours)
        const bool gap = c.ranks.size() > 10 && c.ranks[10] > 11;
        EXPECT_EQ(ui().leaderboardContent->Children().size(), rows.size() + gap);
        const float height = float(rows.size() + gap) * 74.2f;
        EXPECT_FLOAT_EQ(ui().leaderboardContent->sizeDelta.y, height);
        EXPECT_FLOAT_EQ(ui().leaderboardScroll->contentHeight, height);

        EXPECT_EQ(DrawnName(0), kMarkup);
        EXPECT_NE(LabelOf(*board().Rows()[0].widget, "Username_Text").TextDraw().color, kRed);
        int flagWarnings = 0;
        for (const Leaderboard::Row& r : board().Rows()) {
            const auto* image = r.widget->Find<platform::Image>("Flag");
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->sprite, ExpectedSprite(r.flag));
            EXPECT_EQ(image->ActiveSelf(), !image->sprite.empty());
        }
        for (const std::string& line : platform::Log::TakeRecent())
            flagWarnings += line.find("Flag image missing") != std::string::npos;
        EXPECT_LE(flagWarnings, 1) << "a missing image is told once, not per row";
    }
}

TEST_F(LeaderboardScreen, TwoDevicesSeeEachOtherAndAnEmptyNameShowsAsTheFallback) {
    UseDevice("ada");
    Start();
    ASSERT_TRUE(RecordKnown());
    const std::string ada = online().userId;
    ui().nickNameInputField->text = "";
    online().profileHandler->SetNickName();  // the player confirms an empty field
    EXPECT_EQ(prefs().GetString("nick-name", "?"), "");
    EXPECT_EQ(ui().nickNameText->text, "");
    online().SetScore(500);
    ASSERT_EQ(Node()["name"], "") << "stored and uploaded as it is";

    UseDevice("bea");
    WithPrefs([](platform::PreferenceStore& p) { p.SetString("nick-name", "Bea"); });
    Start();
    ASSERT_TRUE(RecordKnown());
    const std::string bea = online().userId;
    prefs().SetString("PlayerBestScore", "300");
    online().SetScore(300);
    Node();  // every write has reached the server

    struct View {
        const char* device;
        std::string userId;
        std::vector<std::string> names;
        int playerRow;
    };
    const std::string adaFallback = "user_" + ada.substr(0, 6);
    for (const View& v :
         {View{"bea", bea, {adaFallback, "Bea"}, 1}, View{"ada", ada, {adaFallback, "Bea"}, 0}}) {
        SCOPED_TRACE(v.device);
        UseDevice(v.device);
        Start();
        ASSERT_TRUE(RowsBuilt());
        ASSERT_EQ(online().userId, v.userId);
        const std::vector<Shown> rows = Rows();
        ASSERT_EQ(rows.size(), 2u) << "both listed, no extra row";
        EXPECT_EQ(rows[0].rank, "1");
        EXPECT_EQ(rows[1].rank, "2");
        EXPECT_EQ(rows[0].name, v.names[0]);
        EXPECT_EQ(rows[1].name, v.names[1]);
        EXPECT_EQ(rows[0].score, "500");
        EXPECT_EQ(rows[1].score, "300");
        EXPECT_EQ(PlayerRow(), v.playerRow);
        EXPECT_EQ(online().Rank, v.playerRow + 1);
    }
}

TEST_F(LeaderboardScreen, OpeningShowsTheSameRowsAndRefreshesOnlyThePlayersRow) {
    SeedPlayers(server.Url(), PlayersAhead(12));
    WithPrefs([](platform::PreferenceStore& p) { p.SetString("Language", "Japanese"); });
    Start();
    ASSERT_TRUE(RowsBuilt());
    // On a busy machine the rows can come while the start layout still drops: let it land, so
    // that its cubes' knocks are not taken for the screen's sounds below.
    Seconds(4.0);
    // ranked 13th: the top ten, then ranks 11 to 13 (the neighbours 3 to 10 are listed once)
    ASSERT_EQ(board().Rows().size(), 13u);
    // rows made after the language switch write in its script, as their template does
    for (const char* text : {"Rank_Text", "Username_Text", "Score_Text"}) {
        const std::string& font = LabelOf(*board().LeaderboardObject, text).font;
        EXPECT_EQ(font, ui().JPAssets.at(1)) << text;
        for (const Leaderboard::Row& r : board().Rows())
            EXPECT_EQ(LabelOf(*r.widget, text).font, font) << text;
    }
    std::vector<platform::Widget*> widgets;
    for (const Leaderboard::Row& r : board().Rows()) widgets.push_back(r.widget);
    const std::vector<Shown> first = Rows();
    const int player = PlayerRow();
    ASSERT_EQ(player, 12);
    platform::Analytics::TakeRecent();

    // the game stands still behind another screen: the pop-in runs on real time all the same
    scene->time.timeScale = 0.0f;
    Open();
    EXPECT_TRUE(ui().leaderboardScreen->Shown());
    EXPECT_TRUE(controller().isSettingsPanelOn);
    EXPECT_EQ(board().leaderboardPanel->localScale.x, 0.0f);
    Seconds(0.15);
    EXPECT_GT(board().leaderboardPanel->localScale.x, 0.5f);
    Seconds(0.2);
    EXPECT_FLOAT_EQ(board().leaderboardPanel->localScale.x, 1.0f);
    scene->time.timeScale = 1.0f;
    ui().leaderboardScroll->SetScrollOffset(300);
    ASSERT_GT(ui().leaderboardScroll->ScrollOffset(), 0.0f);

    platform::AudioRecord::Clear();
    BackKey();
    EXPECT_FALSE(ui().leaderboardScreen->Shown());
    EXPECT_FALSE(controller().isSettingsPanelOn);
    EXPECT_EQ(platform::AudioRecord::TakeNames(), std::vector<std::string>{"click"});

    // what changed meanwhile reaches the player's row at the next opening
    prefs().SetString("nick-name", "Zed");
    prefs().SetInt("PLAYER_FLAG", 7);
    prefs().SetString("PlayerBestScore", "123456");
    Open();
    Frames(1);
    EXPECT_EQ(ui().leaderboardScroll->ScrollOffset(), 0.0f) << "back at the top";
    ASSERT_EQ(board().Rows().size(), widgets.size());
    const std::vector<Shown> second = Rows();
    for (size_t i = 0; i < widgets.size(); ++i) {
        EXPECT_EQ(board().Rows()[i].widget, widgets[i]) << "no row built again";
        if (int(i) == player) continue;
        EXPECT_EQ(second[i].name, first[i].name);
        EXPECT_EQ(second[i].rank, first[i].rank);
        EXPECT_EQ(second[i].score, first[i].score);
    }
    EXPECT_EQ(second[size_t(player)].name, "Zed");
    EXPECT_EQ(second[size_t(player)].score, "123456") << "the stored best, unformatted";
    EXPECT_EQ(second[size_t(player)].flag, 7);
    EXPECT_EQ(second[size_t(player)].nameColor, kRed);
    const std::vector<platform::ServiceEvent> events = platform::Analytics::TakeRecent();
    int opened = 0;
    for (const platform::ServiceEvent& e : events)
        if (e.name == "click_leaderboards_button") {
            ++opened;
            EXPECT_EQ(e.parameters, nlohmann::json({{"click_leaderboards_button", 1}}));
        }
    EXPECT_EQ(opened, 2);

    // a second build replaces the rows instead of adding to them
    board().StartGetLeaderboard();
    Frames(1);
    EXPECT_EQ(board().Rows().size(), 13u);
    EXPECT_EQ(ui().leaderboardContent->Children().size(), 13u);
    ui().OnCloseLeaderboardButtonPressed();
    EXPECT_FALSE(ui().leaderboardScreen->Shown());
}

// Offline, or when this start's download fails with an error status, the ranking kept from the
// last download shows, under a line that says when it was fetched and that the service cannot
// be reached now; with no ranking kept the label says so.
TEST_F(LeaderboardScreen, TheKeptRankingShowsOfflineAndWhenTheDownloadFails) {
    SeedPlayers(server.Url(), PlayersAhead(3));
    Start();
    ASSERT_TRUE(RowsBuilt());
    const std::vector<Shown> fetched = Rows();
    ASSERT_EQ(fetched.size(), 4u);
    EXPECT_FALSE(ui().leaderboardKeptLine->ActiveSelf()) << "a fresh download needs no word";
    prefs().SetString("LeaderBoardDataTime", "12/31/2026 18:42:07");

    const std::string failing =
        "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    platform::test_support::AnswerDroppingProxy proxy(server.Port(), "getUserRankV2", 100, failing);
    const int port = server.Port();
    for (const bool kept : {true, false}) {
        for (const bool offline : {true, false}) {
            SCOPED_TRACE(std::string(kept ? "kept" : "nothing kept") +
                         (offline ? ", offline" : ", the download answers 503"));
            if (!kept) prefs().DeleteKey("PreviousLeaderBoardData");
            if (offline)
                PointAt("http://127.0.0.1:9");  // nothing listens there
            else
                PointAt(proxy.Url());
            Start();
            ASSERT_TRUE(FramesUntil(
                [&] { return online().LoggedIn() && (offline || online().DownloadFailed()); }));
            Frames(2);
            Open();
            Frames(1);
            if (kept) {
                const std::vector<Shown> rows = Rows();
                ASSERT_EQ(rows.size(), fetched.size());
                for (size_t i = 0; i < rows.size(); ++i) {
                    EXPECT_EQ(rows[i].rank, fetched[i].rank);
                    EXPECT_EQ(rows[i].name, fetched[i].name);
                }
                EXPECT_TRUE(ui().leaderboardKeptLine->Shown());
                EXPECT_EQ(ui().leaderboardKeptLine->text,
                          "Ranking from 2026-12-31 18:42. The Cube Toss service cannot be reached "
                          "right now.");
                EXPECT_FALSE(ui().internetMessage->Shown());
            } else {
                EXPECT_TRUE(board().Rows().empty());
                EXPECT_FALSE(ui().leaderboardKeptLine->ActiveSelf());
                EXPECT_TRUE(ui().internetMessage->Shown());
                EXPECT_EQ(ui().internetMessage->text,
                          "The Cube Toss service cannot be reached. The ranking shows once it "
                          "answers.");
            }
            ui().OnCloseLeaderboardButtonPressed();
        }
    }
    EXPECT_GE(proxy.Dropped(), 2);
    PointAt("http://127.0.0.1:" + std::to_string(port));
}

TEST_F(LeaderboardScreen, AFirstStartThatNeverReachesTheServiceSaysWhyTheListIsEmpty) {
    // Stopped before the very first start, so this device has neither a cache nor an earlier
    // login. Unlike the pass without a cache above, the message is switched on by opening the
    // screen, not by the start.
    server.Stop();
    Start();
    ASSERT_TRUE(FramesUntil([&] { return online().LoggedIn(); }));
    Frames(2);
    EXPECT_FALSE(ui().internetMessage->ActiveSelf()) << "nothing said before the screen opens";
    Open();
    Frames(1);
    EXPECT_TRUE(board().Rows().empty());
    EXPECT_TRUE(ui().internetMessage->Shown());
}

}  // namespace
