// With replays verified, only what a replay proves ranks: a best written without one, another
// player's replay and a replay that claims more than it plays never reach the ranking, and the
// queue outlives a restart. Against the real server and the real game as verifier.
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "test_support.h"

namespace server_test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The build the game binary says it is ("cube-toss 1.0"), asked in the test's own folder:
// tests running side by side would otherwise empty each other's answer.
std::string GameBuild(const std::string& folder) {
    const std::string file = folder + "/cube-toss-version.txt";
    const std::string out = std::string(CUBE_GAME_BIN) + " --version > " + file;
    if (std::system(out.c_str()) != 0) return "";
    std::string text = ReadAll(file);
    text = text.substr(text.find(' ') + 1);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// On SQLite, and on Redis (where every read of a record goes back to the store).
class ReplayVerification : public testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        build_ = GameBuild(dir_.Path());
        ASSERT_FALSE(build_.empty());
        // The bot plays a whole game as a player would (no --seed: a seed of its own, dealt
        // with its device's id), so its best game is a replay the service can rank.
        gameDir_ = dir_.Path() + "/game";
        const std::string play = std::string(CUBE_GAME_BIN) + " --autoplay 300 --data-dir " +
                                 gameDir_ + " > " + dir_.Path() + "/summary.json 2>/dev/null";
        // a game seldom lasts past 300 throws; one that does is played again from the start
        // (a game continued in a later session starts from a stored board: no replay proves it)
        for (int tries = 0; tries < 4 && !fs::exists(gameDir_ + "/replays/best.ctr"); ++tries) {
            fs::remove_all(gameDir_);
            // offline, whatever answers at the default address on this machine: a service there
            // could take the game's identity or its uploads
            fs::create_directories(gameDir_);
            std::ofstream(gameDir_ + "/services.json") << R"({"service": "http://127.0.0.1:9"})";
            ASSERT_EQ(std::system(play.c_str()), 0);
            summary_ = json::parse(ReadAll(dir_.Path() + "/summary.json"), nullptr, false);
            ASSERT_TRUE(summary_.is_object());
        }
        player_ = ReadAll(gameDir_ + "/device-id.txt");
        while (!player_.empty() && player_.back() == '\n') player_.pop_back();
        best_ = ReadAll(gameDir_ + "/replays/best.ctr");
        // what the best game scored, as the game itself plays it again
        const std::string verify = std::string(CUBE_GAME_BIN) + " --headless --verify " + gameDir_ +
                                   "/replays/best.ctr > " + dir_.Path() +
                                   "/verify.json 2>/dev/null";
        ASSERT_EQ(std::system(verify.c_str()), 0);
        bestScore_ = json::parse(ReadAll(dir_.Path() + "/verify.json"))["score"].get<int64_t>();
        ASSERT_FALSE(best_.empty()) << "the bot's 300 throws end a game: " << summary_.dump();
    }

    // A server that verifies replays with `verifier` for the game's build.
    std::unique_ptr<ServerProcess> Start(const std::string& verifier = CUBE_GAME_BIN) {
        const std::string builds = dir_.Path() + "/builds.json";
        std::ofstream(builds) << json{{build_, verifier}}.dump();
        std::vector<std::string> options = {"--data-dir", dir_.Path() + "/server", "--verifiers",
                                            builds,       "--write-rate",          "0"};
#if CUBE_SANITIZED
        // the sanitizers reserve more address space than any game
        options.insert(options.end(), {"--verify-memory-mb", "0"});
#endif
        if (redis_) options.insert(options.end(), {"--redis", redis_->Address()});
        return std::make_unique<ServerProcess>(options);
    }

    void PutRecord(int port, const Device& d, int64_t score) {
        const json record{
            {"name", "n-" + d.id.substr(0, 4)},  {"score", score},      {"userId", d.id},
            {"lastUpdateTime", "1700000000000"}, {"clientVersion", 10}, {"flag", 5}};
        ASSERT_EQ(Send(port, "PUT", "/UsersV2/" + d.id + ".json", record.dump(), d.Auth()).status,
                  200);
    }

    // The state of id's latest upload once the service has settled it.
    json Settled(int port, const std::string& id) {
        json status;
        for (int i = 0; i < 600; ++i) {
            status = Send(port, "GET", "/replay/" + PercentEncode(id) + "/status").Json();
            if (status.value("state", "") == "verified" || status.value("state", "") == "rejected")
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return status;
    }

    json Top(int port, const std::string& id) {
        return Send(port, "GET", "/getUserRankV2/" + PercentEncode(id)).Json();
    }

    std::unique_ptr<RedisProcess> redis_{GetParam() ? new RedisProcess : nullptr};
    TempDir dir_;
    std::string build_, gameDir_, player_, best_;
    int64_t bestScore_ = 0;
    json summary_;
};

INSTANTIATE_TEST_SUITE_P(Stores, ReplayVerification, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Redis" : "Sqlite"; });

TEST_P(ReplayVerification, OnlyWhatAReplayProvesRanks) {
    auto server = Start();
    const int port = server->Port();
    EXPECT_EQ(Send(port, "GET", "/replay-builds").Json()["builds"], json::array({build_}));

    const Device honest = Register(port, player_);
    const Device forger = Register(port, "forger");
    const int64_t best = bestScore_;
    ASSERT_GT(best, 0);
    PutRecord(port, honest, best);
    PutRecord(port, forger, 9223372036854775807LL);

    // before any replay neither ranks with what it claims
    json board = Top(port, forger.id);
    for (const auto& row : board["userList"]) EXPECT_EQ(row["score"], 0) << board.dump();

    // the honest best, uploaded by its owner only
    EXPECT_EQ(Send(port, "PUT", "/replay/" + player_, best_, forger.Auth()).status, 403);
    EXPECT_EQ(Send(port, "PUT", "/replay/" + player_, best_).status, 401);
    EXPECT_EQ(Send(port, "PUT", "/replay/" + player_, best_, honest.Auth()).status, 202);
    json status = Settled(port, player_);
    EXPECT_EQ(status["state"], "verified") << status.dump();
    EXPECT_EQ(status["score"], best);

    // the forger's best, its copy of the honest replay and a replay changed after it was
    // written stay out (a replay whose claim alone was changed fails the game's own check)
    EXPECT_EQ(Send(port, "PUT", "/replay/forger", best_, forger.Auth()).status, 202);
    status = Settled(port, "forger");
    EXPECT_EQ(status["state"], "rejected");
    EXPECT_NE(status.value("problem", "").find("another player"), std::string::npos) << status;
    std::string changed = best_;
    changed[changed.size() / 2] ^= 0x10;
    EXPECT_EQ(Send(port, "PUT", "/replay/" + player_, changed, honest.Auth()).status, 202);
    EXPECT_EQ(Settled(port, player_)["state"], "rejected");
    EXPECT_EQ(Send(port, "PUT", "/replay/forger", "not a replay", forger.Auth()).status, 400);
    // only a replay may be larger than the other bodies
    ASSERT_GT(best_.size(), 16u * 1024);
    EXPECT_EQ(Send(port, "PUT", "/UsersV2/forger/name.json", '"' + std::string(20000, 'x') + '"',
                   forger.Auth())
                  .status,
              413);

    board = Top(port, forger.id);
    ASSERT_GE(board["userList"].size(), 2u) << board.dump();
    EXPECT_EQ(board["userList"][0]["userId"], player_);
    EXPECT_EQ(board["userList"][0]["score"], best);
    for (const auto& row : board["userList"]) {
        if (row["userId"] == "forger") {
            EXPECT_EQ(row["score"], 0);
        }
    }
    EXPECT_EQ(board["index"], 2);

    // the verified best can be watched by anyone; the owner's record reads as it wrote it
    EXPECT_EQ(Send(port, "GET", "/replay/" + player_).body, best_);
    EXPECT_EQ(Send(port, "GET", "/replay/forger").status, 404);
    const json own = Send(port, "GET", "/UsersV2/" + player_ + ".json", "", honest.Auth()).Json();
    EXPECT_FALSE(own.contains("verifiedScore")) << own.dump();
    EXPECT_EQ(Send(port, "PATCH", "/UsersV2/forger.json", R"({"verifiedScore": 5})", forger.Auth())
                  .status,
              400);
    // a later write of its own record keeps what the replay proved
    PutRecord(port, honest, best + 1);
    EXPECT_EQ(Top(port, player_)["userList"][0]["score"], best);
}

// The queue is the server's own: once is enough.
class ReplayQueue : public ReplayVerification {};
INSTANTIATE_TEST_SUITE_P(Sqlite, ReplayQueue, ::testing::Values(false));

TEST_P(ReplayQueue, AQueuedReplayIsVerifiedAfterARestart) {
    // a verifier slow enough to be cut short by the stop
    const std::string slow = dir_.Path() + "/slow-verifier.sh";
    std::ofstream(slow) << "#!/bin/sh\nsleep 3\nexec " << CUBE_GAME_BIN << " \"$@\"\n";
    chmod(slow.c_str(), 0755);
    auto server = Start(slow);
    const Device honest = Register(server->Port(), player_);
    PutRecord(server->Port(), honest, bestScore_);
    ASSERT_EQ(Send(server->Port(), "PUT", "/replay/" + player_, best_, honest.Auth()).status, 202);
    server->Signal(SIGTERM);
    EXPECT_EQ(server->Wait(), 0);
    EXPECT_EQ(Send(server->Port(), "GET", "/replay/" + player_ + "/status").status, 0);

    server = Start(slow);
    const json status = Settled(server->Port(), player_);
    EXPECT_EQ(status["state"], "verified") << status.dump();
    EXPECT_EQ(Top(server->Port(), player_)["userList"][0]["score"], bestScore_);
    // and what it proved is still what ranks once the service starts again
    server->Signal(SIGTERM);
    EXPECT_EQ(server->Wait(), 0);
    server = Start(slow);
    EXPECT_EQ(Top(server->Port(), player_)["userList"][0]["score"], bestScore_);
    PutRecord(server->Port(), honest, bestScore_ + 5);
    EXPECT_EQ(Top(server->Port(), player_)["userList"][0]["score"], bestScore_);
}

}  // namespace
}  // namespace server_test
