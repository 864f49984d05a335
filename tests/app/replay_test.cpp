// Every session is a replay that plays again to the same game, whatever the frame rate it
// was played at; and a replay changed by the smallest step no longer passes.

#include <bit>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/game_process.h"
#include "app/replay_format.h"

namespace {

using nlohmann::json;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(ReplayFormat, EveryRecordReadsBackAsWritten) {
    replay::Writer w(json{{"build", "test"}});
    w.TimeScale(1.0f);
    w.Frame(1.0f / 60.0f);
    w.Frame(1.0f / 60.0f);  // the same length: counted, not repeated
    w.Frame(1.0f / 60.0f);
    w.Pointer(0, 270.25f, -3.5f);
    w.Click({3, 0, 7});
    w.Choose({1, 2}, -1);
    w.Key(replay::KeyPress::Return);
    w.Text("ğüş");
    w.App(replay::AppEvent::FocusLost);
    w.Ads(replay::AdsForce::FailLoads, 2, 3);
    w.Remote(R"({"newCubeCooldown":3})");
    w.Resize(720, 1280);
    w.Throw();
    w.Aim(-0.5f);
    w.Scroll(12.0f, 300.5f, -2.0f);
    w.Frame(0.0071f);
    w.Check(0x0123456789abcdefull);
    w.GameOver(-5, 12);
    const replay::Replay r = replay::Parse(w.Finished(9223372036854775807ll, 40, 42));

    ASSERT_TRUE(r.problem.empty()) << r.problem;
    ASSERT_TRUE(r.end);
    EXPECT_EQ(r.header["build"], "test");
    EXPECT_EQ(r.end->frames, 4u);
    EXPECT_EQ(r.end->number, 9223372036854775807ll);
    EXPECT_EQ(r.end->count, 40u);
    EXPECT_EQ(r.end->checksum, 42u);
    using replay::Tag;
    const std::vector<Tag> tags = {
        Tag::TimeScale, Tag::Frame, Tag::Repeat, Tag::Pointer, Tag::Click,  Tag::Choose,
        Tag::Key,       Tag::Text,  Tag::App,    Tag::Ads,     Tag::Remote, Tag::Resize,
        Tag::Throw,     Tag::Aim,   Tag::Scroll, Tag::Frame,   Tag::Check,  Tag::GameOver};
    ASSERT_EQ(r.records.size(), tags.size());
    for (size_t i = 0; i < tags.size(); ++i) EXPECT_EQ(r.records[i].tag, tags[i]) << i;
    EXPECT_EQ(r.records[2].count, 2u);
    EXPECT_EQ(r.records[3].a, 270.25f);
    EXPECT_EQ(r.records[3].b, -3.5f);
    EXPECT_EQ(r.records[4].path, (std::vector<std::uint32_t>{3, 0, 7}));
    EXPECT_EQ(r.records[5].number, -1);
    EXPECT_EQ(r.records[7].text, "ğüş");
    EXPECT_EQ(r.records[9].format, 2);
    EXPECT_EQ(r.records[9].count, 3u);
    EXPECT_EQ(r.records[11].count, 720u);
    EXPECT_EQ(r.records[11].height, 1280u);
    EXPECT_EQ(r.records[13].a, -0.5f);
    EXPECT_EQ(r.records[14].a, 12.0f);
    EXPECT_EQ(r.records[14].b, 300.5f);
    EXPECT_EQ(r.records[14].c, -2.0f);
    EXPECT_EQ(r.records[15].a, 0.0071f);
    EXPECT_EQ(r.records[16].checksum, 0x0123456789abcdefull);
    EXPECT_EQ(r.records[17].number, -5);
    EXPECT_EQ(replay::Encode(r), w.Finished(9223372036854775807ll, 40, 42));
}

TEST(ReplayFormat, HexKeepsEveryByteAndShowsChecksumsAtFullWidth) {
    std::string every;
    for (int b = 0; b < 256; ++b) every.push_back(char(b));
    const std::string hex = replay::ToHex(every);
    EXPECT_EQ(hex.substr(0, 8), "00010203");
    EXPECT_EQ(hex.substr(hex.size() - 4), "feff");
    EXPECT_EQ(replay::FromHex(hex), every);
    EXPECT_EQ(replay::ToHex(std::uint64_t{0x2a}), "000000000000002a");
    EXPECT_EQ(replay::ToHex(~std::uint64_t{0}), "ffffffffffffffff");
    // digits of no hex count as 0, and an odd last digit is left out
    EXPECT_EQ(replay::FromHex("4zA1f"), std::string("\x40\x01", 2));
}

TEST(ReplayFormat, DamageIsNamedAndWhatCameBeforeItIsKept) {
    replay::Writer w(json{{"build", "test"}});
    w.Frame(0.02f);
    w.Pointer(0, 1.0f, 2.0f);
    const std::string whole = w.Finished(7, 1, 9);
    const std::string open = w.Bytes();

    struct Case {
        const char* what;
        std::string bytes;
        const char* problem;
        size_t records;
    };
    std::string flipped = whole;
    flipped[flipped.size() - 12] ^= 1;  // a byte of the claimed checksum
    std::string later = whole + "x";
    std::string unknown = open + "\x55";
    const std::vector<Case> cases = {
        {"still being played", open, "no end record", 2},
        {"cut inside a record", open.substr(0, open.size() - 3), "cut short", 1},
        {"a changed byte", flipped, "does not match", 2},
        {"bytes after the end", later, "after the end", 2},
        {"an unknown record", unknown, "unknown record", 2},
        {"not a replay", "PNG....", "not a replay", 0},
        {"a later version", std::string("CTRP\x02\x00\x00\x00\x00\x00", 10), "version 2", 0},
    };
    for (const Case& c : cases) {
        const replay::Replay r = replay::Parse(c.bytes);
        EXPECT_NE(r.problem.find(c.problem), std::string::npos) << c.what << ": " << r.problem;
        EXPECT_FALSE(r.end) << c.what;
        EXPECT_EQ(r.records.size(), c.records) << c.what;
    }
}

class ReplayVerify : public GameProcessTest {
  protected:
    // The bot plays `throws` at `fps` and quits: the summary it printed.
    json Autoplay(int throws, int fps, int seed) {
        const ChildResult r =
            Child(Launch({"--autoplay", std::to_string(throws), "--fps", std::to_string(fps),
                          "--seed", std::to_string(seed), "--data-dir", DataDir()}))
                .Wait();
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return json::parse(r.out);
    }
    std::string Replay(const std::string& name) const { return DataDir() + "/replays/" + name; }

    // The verifier's answer on `path`, with its exit code.
    json Verify(const std::string& path, int* exitCode = nullptr) {
        const ChildResult r = Child(Launch({"--headless", "--verify", path})).Wait();
        if (exitCode) *exitCode = r.exitCode;
        return json::parse(r.out);
    }
};

TEST_F(ReplayVerify, BotGamesAtSeveralFrameRatesPlayAgainToTheirOwnScores) {
    for (const int fps : {30, 144}) {
        const json summary = Autoplay(25, fps, fps);
        int code = -1;
        const json v = Verify(Replay("current.ctr"), &code);
        EXPECT_EQ(code, 0) << v.dump();
        EXPECT_EQ(v["ok"], true);
        EXPECT_EQ(v["score"], summary["score"]) << fps << " fps";
        // a try the bot made while a buff or a cancel took the cube is no throw
        EXPECT_GE(v["throws"].get<int>(), 20);
        EXPECT_LE(v["throws"].get<int>(), 25);
        EXPECT_EQ(v["checksum"].get<std::string>().size(), 16u);
        EXPECT_GT(v["score"].get<long>(), 0);
    }
    // the second session moved the first one aside
    EXPECT_EQ(Verify(Replay("previous.ctr"))["ok"], true);
}

// The keyboard's aim and throw and the wheel reach the game through the recorded route: a game
// played with them alone plays again to its own score.
TEST_F(ReplayVerify, AGamePlayedWithTheKeysPlaysAgainToItsOwnScore) {
    std::vector<std::string> lines = {R"({"cmd":"advance","seconds":7})"};
    for (int i = 0; i < 12; ++i) {
        const char* aim = i % 3 == 0 ? "-0.8" : i % 3 == 1 ? "0.6" : "0";
        lines.push_back(std::string(R"({"cmd":"aim","value":)") + aim + "}");
        lines.push_back(R"({"cmd":"advance","seconds":0.3})");
        lines.push_back(R"({"cmd":"aim","value":0})");
        lines.push_back(R"({"cmd":"key","key":"throw"})");
        lines.push_back(R"({"cmd":"advance","seconds":1.6})");
    }
    lines.push_back(R"({"cmd":"wheel","world":[0,3],"notches":2})");
    lines.push_back(R"({"cmd":"state"})");
    const ChildResult r = Child(Launch({"--headless", "--seed", "11", "--data-dir", DataDir(),
                                        "--script", WriteScript(lines)}))
                              .Wait();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    json state;
    std::istringstream answers(r.out);
    for (std::string line; std::getline(answers, line);)
        if (json answer = json::parse(line, nullptr, false); answer.contains("GameController"))
            state = std::move(answer);
    ASSERT_TRUE(state.contains("GameController")) << r.out.substr(0, 400);
    const long score = state["GameController"]["PlayerScore"].get<long>();
    EXPECT_GT(score, 0) << "the keys threw nothing that merged";

    int code = -1;
    const json v = Verify(Replay("current.ctr"), &code);
    EXPECT_EQ(code, 0) << v.dump();
    EXPECT_EQ(v["score"], score);
    EXPECT_GE(v["throws"].get<int>(), 10);
}

TEST_F(ReplayVerify, AGameOverKeepsTheGameAndTheBestAsReplays) {
    const json summary = Autoplay(160, 60, 2);
    ASSERT_GE(summary["gameOvers"].get<int>(), 1) << summary.dump();
    const json best = Verify(Replay("best.ctr"));
    EXPECT_EQ(best["ok"], true) << best.dump();
    EXPECT_EQ(best["score"], summary["bestScore"]);
    EXPECT_EQ(best["startScore"], 0);
    // the best is the game that ended, or the one left under way when it scored more
    const json ended = Verify(Replay("last-1.ctr"));
    EXPECT_EQ(ended["endedInGameOver"], true);
    const char* holder = best["endedInGameOver"] == true ? "last-1.ctr" : "current.ctr";
    EXPECT_EQ(ReadAll(Replay(holder)), ReadAll(Replay("best.ctr")));
}

TEST_F(ReplayVerify, ABestLeftUnderWayIsKeptAtTheQuit) {
    const json summary = Autoplay(40, 60, 6);
    ASSERT_EQ(summary["gameOvers"], 0) << summary.dump();
    const json best = Verify(Replay("best.ctr"));
    EXPECT_EQ(best["ok"], true) << best.dump();
    EXPECT_EQ(best["endedInGameOver"], false);
    EXPECT_EQ(best["score"], summary["score"]);
    EXPECT_EQ(ReadAll(Replay("current.ctr")), ReadAll(Replay("best.ctr")));
}

// The service refuses a game that continues a board an earlier session stored: its replay
// proves nothing of how the score was reached. Such a best keeps the game played whole.
TEST_F(ReplayVerify, AGameThatContinuesAStoredBoardDoesNotTakeTheBestsPlace) {
    const json first = Autoplay(40, 60, 6);
    ASSERT_EQ(first["gameOvers"], 0) << first.dump();
    const std::string whole = ReadAll(Replay("best.ctr"));
    ASSERT_EQ(Verify(Replay("best.ctr"))["startScore"], 0);

    const json second = Autoplay(6, 60, 7);
    ASSERT_EQ(second["gameOvers"], 0) << second.dump();
    const json continued = Verify(Replay("current.ctr"));
    ASSERT_EQ(continued["ok"], true) << continued.dump();
    ASSERT_GT(continued["startScore"].get<long>(), 0) << "the second session took up the board";
    EXPECT_TRUE(ReadAll(Replay("best.ctr")) == whole) << "the continued game took best.ctr";
}

TEST_F(ReplayVerify, TheSmallestChangeToAnInputOrAFrameTimeIsFound) {
    Autoplay(12, 60, 4);
    const std::string original = ReadAll(Replay("current.ctr"));
    const replay::Replay r = replay::Parse(original);
    ASSERT_TRUE(r.end) << r.problem;
    const json played = Verify(Replay("current.ctr"));
    ASSERT_EQ(played["ok"], true) << played.dump();

    // the last move of the fifth throw's drag a float step further right
    replay::Replay moved = r;
    int releases = 0;
    for (size_t i = 0; i < moved.records.size() && releases < 5; ++i) {
        const replay::Record& x = moved.records[i];
        if (x.tag != replay::Tag::Pointer || x.kind != 2 || ++releases < 5) continue;
        for (size_t j = i; j-- > 0;)
            if (moved.records[j].tag == replay::Tag::Pointer && moved.records[j].kind == 1) {
                moved.records[j].a = std::nextafter(moved.records[j].a, 1e9f);
                break;
            }
    }
    ASSERT_EQ(releases, 5);
    // one frame half way a float step longer: a run of equal frames split around it
    replay::Replay slower = r;
    for (size_t i = slower.records.size() / 2; i < slower.records.size(); ++i) {
        replay::Record& run = slower.records[i];
        if (run.tag != replay::Tag::Repeat || run.count < 3) continue;
        size_t k = i;
        while (slower.records[k].tag != replay::Tag::Frame) --k;
        const float length = slower.records[k].a;
        replay::Record longer, same;
        longer.tag = same.tag = replay::Tag::Frame;
        longer.a = std::nextafter(length, 1.0f);
        same.a = length;
        replay::Record rest = run;
        rest.count = run.count - 2;
        run.count = 1;
        slower.records.insert(slower.records.begin() + long(i) + 1, {longer, same, rest});
        break;
    }
    ASSERT_NE(replay::Encode(slower), replay::Encode(r));

    for (const auto& [what, changed] : {std::pair{"a drag one step aside", moved},
                                        std::pair{"a frame one step longer", slower}}) {
        const std::string path = dir.File("changed.ctr");
        WriteAll(path, replay::Encode(changed));  // the claim and the hash made to fit
        int code = -1;
        const json v = Verify(path, &code);
        EXPECT_EQ(code, 1) << what << ": " << v.dump();
        EXPECT_EQ(v["ok"], false) << what;
        EXPECT_TRUE(v["consistent"] == false || v["score"] != played["score"]) << what;
    }

    // a forged claim of a higher score, with no checks left to catch the play
    replay::Replay forged = r;
    std::erase_if(forged.records,
                  [](const replay::Record& x) { return x.tag == replay::Tag::Check; });
    forged.end->number = 9223372036854775807ll;
    WriteAll(dir.File("forged.ctr"), replay::Encode(forged));
    int code = -1;
    const json f = Verify(dir.File("forged.ctr"), &code);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(f["score"], played["score"]);  // what the game gave, not what was claimed
    EXPECT_NE(f.value("problem", "").find("claims a score"), std::string::npos) << f.dump();

    // a file cut short by a kill is played as far as it goes and said to be unfinished
    WriteAll(dir.File("cut.ctr"), original.substr(0, original.size() / 2));
    const json cut = Verify(dir.File("cut.ctr"), &code);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(cut["whole"], false);
    EXPECT_GT(cut["frames"].get<long>(), 0);
}

TEST_F(ReplayVerify, AKilledSessionKeepsAllButItsLastSecond) {
    Child game(Launch({"--headless", "--data-dir", DataDir(), "--seed", "5"}));
    ASSERT_TRUE(game.Started());
    game.Write(R"({"cmd":"advance","seconds":10})"
               "\n");
    ASSERT_TRUE(game.WaitForOut(1, std::chrono::seconds(60)));
    game.Signal(SIGKILL);  // the input stays open: the game waits for more when it is killed
    game.Wait();
    int code = -1;
    const json v = Verify(Replay("current.ctr"), &code);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(v["whole"], false) << v.dump();
    EXPECT_EQ(v["consistent"], true) << v.dump();
    // 600 frames were played; the replay lost at most the last second of them
    EXPECT_GE(v["frames"].get<long>(), 600 - 60) << v.dump();
    EXPECT_LE(v["frames"].get<long>(), 600);
}

}  // namespace
