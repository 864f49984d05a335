// Ranks and rows of the leaderboard, on SQLite and on Redis, against the real server.
#include <thread>

#include <gtest/gtest.h>

#include "redis_store.h"
#include "sqlite_store.h"
#include "test_support.h"
#include "user_record.h"

namespace server_test {
namespace {

using nlohmann::json;

/// Registers "p<i>" for i in [0, n) with score 1000 - 10 * i (so p<i> ranks i + 1).
std::vector<Device> SeedRanked(int port, int n) {
    std::vector<Device> players;
    for (int i = 0; i < n; ++i) {
        players.push_back(Register(port, "p" + std::to_string(i)));
        const json record{{"name", "n" + std::to_string(i)},
                          {"score", 1000 - 10 * i},
                          {"userId", players.back().id},
                          {"lastUpdateTime", "1700000000000"},
                          {"clientVersion", 10},
                          {"flag", i % 184}};
        EXPECT_EQ(Send(port, "PUT", "/UsersV2/" + players.back().id + ".json", record.dump(),
                       players.back().Auth())
                      .status,
                  200);
    }
    return players;
}

std::vector<std::string> Ids(const json& reply) {
    std::vector<std::string> ids;
    for (const auto& row : reply.at("userList")) ids.push_back(row.at("userId"));
    return ids;
}

std::vector<std::string> Expected(std::initializer_list<std::pair<int, int>> rankRanges) {
    std::vector<std::string> ids;
    for (auto [first, last] : rankRanges)
        for (int r = first; r <= last; ++r) ids.push_back("p" + std::to_string(r - 1));
    return ids;
}

json Leaderboard(int port, const std::string& id) {
    const HttpAnswer a = Send(port, "GET", "/getUserRankV2/" + PercentEncode(id));
    EXPECT_EQ(a.status, 200) << a.body;
    return a.Json();
}

class Ranks : public ::testing::TestWithParam<bool> {
  protected:
    bool OnRedis() const { return GetParam(); }
    std::unique_ptr<RedisProcess> redis{OnRedis() ? new RedisProcess : nullptr};
    TempDir dir;
    std::vector<std::string> Options() const {
        if (OnRedis())
            return {"--redis", redis->Address(), "--write-rate", "0", "--read-rate", "0"};
        return {"--data-dir", dir.Path(), "--write-rate", "0", "--read-rate", "0"};
    }
    ServerProcess server{Options()};
};

TEST_P(Ranks, RowsAndIndexForPlayersRanked4And57AndAbsent) {
    SeedRanked(server.Port(), 60);

    const json fourth = Leaderboard(server.Port(), "p3");
    EXPECT_EQ(fourth.at("index"), 4);
    EXPECT_EQ(Ids(fourth), Expected({{1, 10}})) << "the player is in the top ten: no more rows";

    const json low = Leaderboard(server.Port(), "p56");
    EXPECT_EQ(low.at("index"), 57);
    EXPECT_EQ(Ids(low), Expected({{1, 10}, {47, 57}})) << "rows 11-21 are ranks 47-57";
    json last = low.at("userList").back();
    EXPECT_TRUE(last.at("lastUpdateTime").is_number_unsigned()) << "the server's time of the write";
    last.erase("lastUpdateTime");
    EXPECT_EQ(last, json::parse(R"({"clientVersion":10,"flag":56,
                                   "name":"n56","score":440,"userId":"p56"})"));

    const json absent = Leaderboard(server.Port(), "nobody");
    EXPECT_EQ(absent.at("index"), -1);
    EXPECT_EQ(Ids(absent), Expected({{1, 10}}));

    const json near = Leaderboard(server.Port(), "p11");
    EXPECT_EQ(near.at("index"), 12);
    EXPECT_EQ(Ids(near), Expected({{1, 10}, {2, 12}}))
        << "ranks index-10..index even where they repeat the top ten, so the counter fits";
}

// The time of a change is the server's, so the ties are made in the store itself, with the
// clock a write would have read.
TEST_P(Ranks, TiesOrderByEarlierUpdateThenId) {
    std::unique_ptr<server::Store> store;
    if (OnRedis())
        store = std::make_unique<server::RedisStore>("127.0.0.1", redis->Port());
    else
        store = std::make_unique<server::SqliteStore>(dir.Path() + "/ties.sqlite",
                                                      server::SyncMode::Normal);
    const struct {
        const char* id;
        int score;
        int64_t time;
    } players[] = {{"b", 50, 200}, {"a", 50, 200}, {"c", 50, 100},
                   {"d", 70, 900}, {"e", 50, 99},  {"f", 10, 1}};
    for (const auto& p : players) {
        const server::RecordPlace place{p.id, std::nullopt, false};
        const json record{{"score", p.score}, {"lastUpdateTime", {{".sv", "timestamp"}}}};
        const auto result = store->Update(p.id, [&](const std::optional<json>& current) {
            return server::ApplyWrite(current, place, server::WriteKind::Put, record, p.time);
        });
        ASSERT_EQ(result.errorStatus, 0) << result.error;
    }
    std::vector<std::string> ids;
    const server::Standing f = store->Leaderboard("f");
    for (const auto& [id, record] : f.top) ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<std::string>{"d", "e", "c", "a", "b", "f"}));
    EXPECT_EQ(store->Leaderboard("a").index, 4);
    EXPECT_EQ(store->Leaderboard("b").index, 5);
}

TEST_P(Ranks, ChangedAndRemovedRecordsMove) {
    const int port = server.Port();
    auto players = SeedRanked(port, 15);
    ASSERT_EQ(Send(port, "PUT", "/UsersV2/p14/score.json", "5000", players[14].Auth()).status, 200);
    EXPECT_EQ(Leaderboard(port, "p14").at("index"), 1);
    EXPECT_EQ(Leaderboard(port, "p0").at("index"), 2);
    ASSERT_EQ(Send(port, "DELETE", "/UsersV2/p0.json", "", players[0].Auth()).status, 200);
    EXPECT_EQ(Leaderboard(port, "p0").at("index"), -1);
    EXPECT_EQ(Leaderboard(port, "p1").at("index"), 2);
    EXPECT_EQ(Leaderboard(port, "p13").at("index"), 14);
}

INSTANTIATE_TEST_SUITE_P(Stores, Ranks, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Redis" : "Sqlite"; });

TEST(RedisShared, TwoServersOnOneRedisGiveTheSameRanksAndOneOwnerPerId) {
    RedisProcess redis;
    ServerProcess one({"--redis", redis.Address(), "--write-rate", "0", "--read-rate", "0"});
    ServerProcess two({"--redis", redis.Address(), "--write-rate", "0", "--read-rate", "0"});
    // Writes alternate between the servers, as behind one address.
    for (int i = 0; i < 30; ++i) {
        const int port = i % 2 ? two.Port() : one.Port();
        const Device d = Register(port, "p" + std::to_string(i));
        const json record{{"score", 1000 - 10 * i}, {"lastUpdateTime", "1"}};
        ASSERT_EQ(Send(port, "PUT", "/UsersV2/" + d.id + ".json", record.dump(), d.Auth()).status,
                  200);
    }
    for (const char* id : {"p0", "p7", "p29", "nobody"})
        EXPECT_EQ(Leaderboard(one.Port(), id), Leaderboard(two.Port(), id)) << id;
    EXPECT_EQ(Leaderboard(two.Port(), "p29").at("index"), 30);
    EXPECT_EQ(Send(two.Port(), "POST", "/register/p0").status, 403)
        << "an id registered through one server is taken on the other";
}

TEST(RedisShared, ARedisThatGoesAwayGets503sAndTheServerRecovers) {
    auto redis = std::make_unique<RedisProcess>();
    const int redisPort = redis->Port();
    ServerProcess server({"--redis", redis->Address(), "--write-rate", "0", "--read-rate", "0"});
    const Device d = Register(server.Port(), "p");
    ASSERT_EQ(Send(server.Port(), "PUT", "/UsersV2/p/score.json", "5", d.Auth()).status, 200);

    redis->Stop();
    EXPECT_EQ(Send(server.Port(), "PUT", "/UsersV2/p/score.json", "6", d.Auth()).status, 503);
    EXPECT_EQ(Send(server.Port(), "GET", "/getUserRankV2/p").status, 503);
    EXPECT_EQ(Send(server.Port(), "GET", "/healthz").status, 503);
    EXPECT_EQ(Send(server.Port(), "POST", "/register/q").status, 503);

    // A fresh, empty Redis on the same port: the server reconnects on its own, at the latest
    // a second after its last failed call.
    redis = std::make_unique<RedisProcess>(redisPort);
    int health = 0;
    for (int i = 0; i < 300 && health != 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        health = Send(server.Port(), "GET", "/healthz").status;
    }
    EXPECT_EQ(health, 200);
    EXPECT_EQ(Send(server.Port(), "POST", "/register/p").status, 201);
}

TEST(Leaderboard, MalformedIdIsRefused) {
    TempDir dir;
    ServerProcess server({"--data-dir", dir.Path()});
    EXPECT_EQ(Send(server.Port(), "GET", "/getUserRankV2/a%2Eb").status, 400);
    EXPECT_EQ(Send(server.Port(), "GET", "/getUserRankV2/").status, 400);
    EXPECT_EQ(Send(server.Port(), "PUT", "/getUserRankV2/a").status, 405);
}

}  // namespace
}  // namespace server_test
