// Ranks and rows of the leaderboard, on SQLite and on Redis, against the real server.
#include <thread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <map>
#include <memory>

#include <hiredis/hiredis.h>
#include <sqlite3.h>

#include "rank_index.h"
#include "redis_store.h"
#include "sqlite_store.h"
#include "test_support.h"
#include "user_record.h"

namespace server_test {
namespace {

using nlohmann::json;

/// Registers "p<i>" for i in [0, n) with score 1000 - 10 * i (so p<i> ranks i + 1).
std::vector<Device> SeedRanked(int port, int n) {
    // n may be at most 101: p100 gets score 0, and the next one would be negative and refused. The
    // devices come back in order, so players[14] holds the credentials of p14.
    std::vector<Device> players;
    for (int i = 0; i < n; ++i) {
        players.push_back(Register(port, "p" + std::to_string(i)));
        const json record{{"name", "n" + std::to_string(i)},
                          {"score", 1000 - 10 * i},
                          {"userId", players.back().id},
                          {"lastUpdateTime", "1700000000000"},
                          {"clientVersion", 10},
                          {"flag", i % 184}};
        // The time sent here does not last: the server puts its own in its place. EXPECT is used
        // because ASSERT cannot stand in a function that returns a value.
        EXPECT_EQ(Send(port, "PUT", "/UsersV2/" + players.back().id + ".json", record.dump(),
                       players.back().Auth())
                      .status,
                  200);
    }
    return players;
}

// Keeps the order and the repeats of the rows. at() throws on a missing key, which fails the test.
std::vector<std::string> Ids(const json& reply) {
    std::vector<std::string> ids;
    for (const auto& row : reply.at("userList")) ids.push_back(row.at("userId"));
    return ids;
}

// Ranks count from 1 and ids from 0, so {47, 57} gives p46 to p56. Ranges may overlap; the ids
// they share are then listed twice, as in the answer.
std::vector<std::string> Expected(std::initializer_list<std::pair<int, int>> rankRanges) {
    std::vector<std::string> ids;
    for (auto [first, last] : rankRanges)
        for (int r = first; r <= last; ++r) ids.push_back("p" + std::to_string(r - 1));
    return ids;
}

// A wrong status is recorded with the body, but the test goes on and still parses the answer.
json Leaderboard(int port, const std::string& id) {
    const HttpAnswer a = Send(port, "GET", "/getUserRankV2/" + PercentEncode(id));
    EXPECT_EQ(a.status, 200) << a.body;
    return a.Json();
}

// Runs each test against a server and a store of its own. The order of the members matters:
// Options() reads redis and dir, so both must exist before server is built, and as members are
// destroyed in reverse, the server is gone before its Redis and its directory are.
class Ranks : public ::testing::TestWithParam<bool> {
  protected:
    bool OnRedis() const { return GetParam(); }
    // Null on SQLite, so it may be used only where OnRedis() holds.
    std::unique_ptr<RedisProcess> redis{OnRedis() ? new RedisProcess : nullptr};
    TempDir dir;
    std::vector<std::string> Options() const {
        if (OnRedis())
            return {"--redis", redis->Address(), "--write-rate", "0", "--read-rate", "0"};
        return {"--data-dir", dir.Path(), "--write-rate", "0", "--read-rate", "0"};
    }
    ServerProcess server{Options()};
};

// Covers the shapes an answer can take: a player inside the top ten, one far below it, one without
// a record, and one whose own range overlaps the top ten.
TEST_P(Ranks, RowsAndIndexForPlayersRanked4And57AndAbsent) {
    SeedRanked(server.Port(), 60);

    const json fourth = Leaderboard(server.Port(), "p3");
    EXPECT_EQ(fourth.at("index"), 4);
    EXPECT_EQ(Ids(fourth), Expected({{1, 10}})) << "the player is in the top ten: no more rows";

    const json low = Leaderboard(server.Port(), "p56");
    EXPECT_EQ(low.at("index"), 57);
    EXPECT_EQ(Ids(low), Expected({{1, 10}, {47, 57}})) << "rows 11-21 are ranks 47-57";
    // A copy, so that the time can be checked by type and then taken out: its value is the
    // server's clock and cannot be known here. The rest is fixed by the seeding, for example score
    // 1000 - 10 * 56 = 440.
    json last = low.at("userList").back();
    EXPECT_TRUE(last.at("lastUpdateTime").is_number_unsigned()) << "the server's time of the write";
    last.erase("lastUpdateTime");
    EXPECT_EQ(last, json::parse(R"({"clientVersion":10,"flag":56,
                                   "name":"n56","score":440,"userId":"p56"})"));

    // An unknown id is no error: it gets index -1 and the top ten alone.
    const json absent = Leaderboard(server.Port(), "nobody");
    EXPECT_EQ(absent.at("index"), -1);
    EXPECT_EQ(Ids(absent), Expected({{1, 10}}));

    // Rank 12 starts its own range at 12 - 10 = 2, so ranks 2 to 10 appear twice and the answer
    // has 10 + 11 = 21 rows.
    const json near = Leaderboard(server.Port(), "p11");
    EXPECT_EQ(near.at("index"), 12);
    EXPECT_EQ(Ids(near), Expected({{1, 10}, {2, 12}}))
        << "ranks index-10..index even where they repeat the top ten, so the counter fits";
}

// The time of a change is the server's, so the ties are made in the store itself, with the
// clock a write would have read.
TEST_P(Ranks, TiesOrderByEarlierUpdateThenId) {
    // Opened in this process, beside the fixture's server. On SQLite it has a file of its own; on
    // Redis it shares the server's, where this test registers nobody, so only the six players
    // below are ranked.
    std::unique_ptr<server::Store> store;
    if (OnRedis())
        store = std::make_unique<server::RedisStore>("127.0.0.1", redis->Port());
    else
        store = std::make_unique<server::SqliteStore>(dir.Path() + "/ties.sqlite",
                                                      server::SyncMode::Normal);
    // Each rule has a pair that would show it broken. f has the earliest time but the lowest
    // score, so score goes first; e and c beat a and b by time; a and b are equal in both and are
    // written in reverse, so the order of writing cannot pass for the order of ids.
    const struct {
        const char* id;
        int score;
        int64_t time;
    } players[] = {{"b", 50, 200}, {"a", 50, 200}, {"c", 50, 100},
                   {"d", 70, 900}, {"e", 50, 99},  {"f", 10, 1}};
    for (const auto& p : players) {
        const server::RecordPlace place{p.id, std::nullopt, false};
        const json record{{"score", p.score}, {"lastUpdateTime", {{".sv", "timestamp"}}}};
        // p.time goes in as nowMs, so the stored time is exactly the one in the table.
        const auto result = store->Update(p.id, [&](const std::optional<json>& current) {
            return server::ApplyWrite(current, place, server::WriteKind::Put, record, p.time);
        });
        ASSERT_EQ(result.errorStatus, 0) << result.error;
    }
    std::vector<std::string> ids;
    const server::Standing f = store->Leaderboard("f");
    // top holds the rows joined by commas without brackets, so they are added to make it a JSON
    // array.
    for (const json& row : json::parse("[" + *f.top + "]")) ids.push_back(row.at("userId"));
    EXPECT_EQ(ids, (std::vector<std::string>{"d", "e", "c", "a", "b", "f"}));
    // The two share score and time but not a rank: the id gives each a place of its own.
    EXPECT_EQ(store->Leaderboard("a").index, 4);
    EXPECT_EQ(store->Leaderboard("b").index, 5);
}

// Follows a rank through a rise and a removal, and looks at the neighbours too, since they move
// without being written.
TEST_P(Ranks, ChangedAndRemovedRecordsMove) {
    const int port = server.Port();
    auto players = SeedRanked(port, 15);
    // p14 starts last with 860; 5000 lifts it above the 1000 of p0, which slips to second.
    ASSERT_EQ(Send(port, "PUT", "/UsersV2/p14/score.json", "5000", players[14].Auth()).status, 200);
    EXPECT_EQ(Leaderboard(port, "p14").at("index"), 1);
    EXPECT_EQ(Leaderboard(port, "p0").at("index"), 2);
    ASSERT_EQ(Send(port, "DELETE", "/UsersV2/p0.json", "", players[0].Auth()).status, 200);
    EXPECT_EQ(Leaderboard(port, "p0").at("index"), -1);
    EXPECT_EQ(Leaderboard(port, "p1").at("index"), 2);
    // p13 was 14th before the changes. p14 passing it costs one place and the removal of p0 gives
    // one back.
    EXPECT_EQ(Leaderboard(port, "p13").at("index"), 14);
}

/// The answer as a JSON tree of the records dumps it: the reference the server's bytes must
/// match whatever way it builds them.
std::string AnswerFromTree(const std::map<std::string, json>& records, const std::string& id) {
    // Sorts all records anew on each call, so it depends on nothing a store keeps between writes.
    // It does share RankKey, RankFieldsOf and LeaderboardRow with the server's code, so a mistake
    // in those would show on both sides and not be caught here.
    std::vector<server::RankKey> order;
    for (const auto& [key, record] : records)
        order.push_back(server::RankKey::Of(key, server::RankFieldsOf(record)));
    std::sort(order.begin(), order.end());
    json rows = json::array();
    // Takes a rank counted from 1; rank 0 would read before the start of order.
    auto add = [&](size_t rank) {
        const std::string& rowId = order[rank - 1].id;
        rows.push_back(server::LeaderboardRow(rowId, records.at(rowId)));
    };
    for (size_t rank = 1; rank <= std::min<size_t>(10, order.size()); ++rank) add(rank);
    // Stays -1 for an id without a record, which also keeps the second range of rows out.
    int64_t index = -1;
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i].id == id) index = static_cast<int64_t>(i) + 1;
    // Begins only at rank 11, where the range is 1 to 11, so rank never falls below 1.
    for (int64_t rank = index - 10; index > 10 && rank <= index; ++rank) add(size_t(rank));
    // The JSON library sorts object keys, so the bytes do not depend on the order in which fields
    // were set.
    return json{{"index", index}, {"userList", rows}}.dump();
}

// Keeps a copy of what the server stored and compares whole answers with it after the first
// writes, after changes to the top ten, and after a kill and a new start.
TEST_P(Ranks, AnswersAreByteForByteTheJsonTreesThroughWritesAndARestart) {
    // Names as JSON text: escapes, non-ASCII, a surrogate pair (names with control characters
    // are refused); below, fields left out, extreme values and ties.
    const char* names[] = {R"("Zo\u00eb \"quoted\" \\ back")",
                           R"("\u65e5\u672c\u8a9e")",
                           R"("dice \ud83c\udfb2")",
                           R"("caf\u00e9 au lait")",
                           R"("\u00bfqu\u00e9?")",
                           R"("")",
                           R"("/slash/")",
                           R"("<b>&amp;</b>")"};
    // Must follow the store exactly: each write goes through put, and a delete has to be repeated
    // here by hand.
    std::map<std::string, json> records;
    std::map<std::string, Device> devices;
    auto put = [&](const std::string& id, const json& record) {
        const auto reply = Send(server.Port(), "PUT", "/UsersV2/" + id + ".json", record.dump(),
                                devices.at(id).Auth());
        // In a lambda this ends only the lambda: after a failure the test goes on with the old
        // copy.
        ASSERT_EQ(reply.status, 200) << reply.body;
        records[id] = json::parse(reply.body);  // as stored: the time of a change is the server's
    };
    for (int i = 0; i < 30; ++i) {
        const std::string id = "u" + std::to_string(i);
        devices.emplace(id, Register(server.Port(), id));
        // Scores repeat every 21 players: u0 and u21 both get 0. u0 is written without a time, so
        // it ranks after u21.
        json record{{"score", (i % 7) * 1000 + (i % 3)}, {"userId", id}};
        // Parsing turns the escapes into real characters, so the answer has to escape them again
        // in the same way as dump().
        record["name"] = json::parse(names[i % 8]);
        // Only the presence of the field matters, as the server replaces the value. Records
        // without it test the default time, shown as 0.
        if (i % 5 != 0) record["lastUpdateTime"] = std::to_string(1700000000000 + i % 4);
        if (i % 4 != 0) record["flag"] = i * 6 % 184;
        // Odd players get a negative version, even ones the largest 32-bit value, and every sixth
        // none, so that the default shows.
        if (i % 6 != 0) record["clientVersion"] = i % 2 ? -5 - i : 2147483647;
        if (i == 29) record["score"] = INT64_MAX;
        if (i == 28) record.erase("name");
        put(id, record);
    }
    auto compare = [&](const char* when) {
        // The ids cover the extreme score (u29), the missing name (u28), places in and below the
        // top ten, and an id without a record.
        for (const char* id : {"u0", "u3", "u12", "u17", "u29", "u28", "nobody"})
            EXPECT_EQ(Send(server.Port(), "GET", "/getUserRankV2/" + std::string(id)).body,
                      AnswerFromTree(records, id))
                << id << " " << when;
    };
    compare("after the first writes");

    json renamed = records.at("u29");
    renamed["name"] = "a new name at the top";
    put("u29", renamed);  // the top ten's rows change without any rank changing
    // u12 goes from 5000 to 900000, second only to u29, so the rows between its old and new place
    // shift down.
    json risen = records.at("u12");
    risen["score"] = 900000;
    put("u12", risen);
    ASSERT_EQ(Send(server.Port(), "DELETE", "/UsersV2/u6.json", "", devices.at("u6").Auth()).status,
              200);
    records.erase("u6");
    compare("after a rename, a rise and a removal in the top ten");

    // SIGKILL leaves the process no chance to write anything on its way out, so the next start has
    // only what was stored along with each write.
    server.Signal(SIGKILL);
    // The old process must be gone before another one opens the same data.
    server.Wait();
    // The same options lead to the same directory or to the Redis that kept running meanwhile.
    ServerProcess again(Options());
    for (const char* id : {"u0", "u12", "u17", "u28"})
        EXPECT_EQ(Send(again.Port(), "GET", "/getUserRankV2/" + std::string(id)).body,
                  AnswerFromTree(records, id))
            << id << " after a restart";
}

TEST_P(Ranks, ChangesToOneRecordFromManyConnectionsAtOnceAreNeverLost) {
    // Each writer adds one to the score with If-Match, again on 412, while the others do: a
    // change worked out against a stale value would lose an addition.
    const int port = server.Port();
    // All writers share this one owner, so that nothing but the If-Match condition stands between
    // their writes.
    const Device d = Register(port, "counted");
    ASSERT_EQ(Send(port, "PUT", "/UsersV2/counted/score.json", "0", d.Auth()).status, 200);
    constexpr int kWriters = 8, kEach = 12;
    std::vector<std::thread> writers;
    std::atomic<int> failures{0};
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&] {
            // Only a 200 counts. A 412 leaves done as it is, and the next turn reads the value and
            // its tag afresh.
            for (int done = 0; done < kEach;) {
                const HttpAnswer now =
                    Send(port, "GET", "/UsersV2/counted/score.json", "", d.Auth());
                auto headers = d.Auth();
                // Tag and value come from the same answer, so the condition names the very value
                // that next is worked out from.
                headers["If-Match"] = now.headers.count("etag") ? now.headers.at("etag") : "";
                const int next = std::atoi(now.body.c_str()) + 1;
                const int status =
                    Send(port, "PUT", "/UsersV2/counted/score.json", std::to_string(next), headers)
                        .status;
                // Any status but 200 and 412 ends the writer; retrying it could keep the loop
                // running forever. The increment is always above 0 and is there for its count.
                if (status == 200)
                    ++done;
                else if (status != 412 && ++failures > 0)
                    return;
            }
        });
    for (auto& t : writers) t.join();
    EXPECT_EQ(failures, 0);
    // 8 writers times 12 additions make 96. One lost addition would leave the score lower, even
    // with each write answered by 200.
    EXPECT_EQ(Send(port, "GET", "/UsersV2/counted/score.json", "", d.Auth()).body,
              std::to_string(kWriters * kEach));
}

// Runs every Ranks test twice and ends its name in the store, so a failure shows which one it
// belongs to.
INSTANTIATE_TEST_SUITE_P(Stores, Ranks, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Redis" : "Sqlite"; });

// Ranks follow the verification setting the service starts with: a score claimed without a
// replay while replays were not verified leaves the ranking once they are, and ranks again
// once they are not. With Redis, a server still running under the old setting writes nothing.
class RankRuleAcrossRestarts : public ::testing::TestWithParam<bool> {
  protected:
    bool OnRedis() const { return GetParam(); }
    std::unique_ptr<RedisProcess> redis{OnRedis() ? new RedisProcess : nullptr};
    TempDir dir;
    // Does not stop a server started earlier: the caller owns each one, and two may run at once on
    // the same data. The directory is shared by all starts, which is what carries the records
    // over.
    std::unique_ptr<ServerProcess> Start(bool verified) {
        std::vector<std::string> options = {"--data-dir", dir.Path(),    "--write-rate",
                                            "0",          "--read-rate", "0"};
        if (OnRedis()) options.insert(options.end(), {"--redis", redis->Address()});
        if (verified) {
            // The temporary stream is closed at the end of this statement, so the file is complete
            // before the server starts. /bin/false does nothing but fail, and this test sends no
            // replay, so no score is ever proved.
            std::ofstream(dir.Path() + "/builds.json") << R"({"1.0": "/bin/false"})";
            options.insert(options.end(), {"--verifiers", dir.Path() + "/builds.json"});
        }
        return std::make_unique<ServerProcess>(options);
    }
    // The claimer's place and the score its row shows.
    static std::pair<json, json> Claimer(int port) {
        const json board = Leaderboard(port, "claimer");
        for (const auto& row : board.at("userList"))
            if (row.at("userId") == "claimer") return {board.at("index"), row.at("score")};
        // No row for the claimer gives a null score, which makes the comparison fail with the
        // index still in view.
        return {board.at("index"), nullptr};
    }
};
INSTANTIATE_TEST_SUITE_P(Stores, RankRuleAcrossRestarts, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Redis" : "Sqlite"; });

// Takes the same two records through three settings: not verified, verified, and not verified
// again. The claimer should go from first to second and back, while its record keeps the score it
// claims.
TEST_P(RankRuleAcrossRestarts, AClaimedScoreRanksOnlyWhileReplaysAreNotVerified) {
    auto open = Start(false);
    // the honest player writes first, so that with both at 0 it ranks first (the earlier time)
    std::map<std::string, Device> devices;
    for (const auto& [id, score] : {std::pair<const char*, int>{"honest", 0}, {"claimer", 5000}}) {
        // The reference points into the map, which also keeps the claimer's credentials for its
        // later write.
        const Device& d = devices[id] = Register(open->Port(), id);
        const json record{{"name", id}, {"score", score}, {"userId", id}, {"lastUpdateTime", "1"}};
        ASSERT_EQ(
            Send(open->Port(), "PUT", "/UsersV2/" + d.id + ".json", record.dump(), d.Auth()).status,
            200);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // a later time of its own
    }
    EXPECT_EQ(Claimer(open->Port()), std::make_pair(json(1), json(5000)));

    // Started while the first server still runs, so that on Redis the two settings meet on the
    // same data.
    auto verified = Start(true);
    if (OnRedis()) {
        // the server still running under the old setting may not write ranks by it
        const Device late = Register(open->Port(), "late");
        EXPECT_EQ(Send(open->Port(), "PUT", "/UsersV2/late/score.json", "7", late.Auth()).status,
                  503);
    }
    open.reset();
    // The first turn looks at the server that met the change of setting, the second at one started
    // again under the same setting. A new server is up before the assignment ends the old one, and
    // after the loop a third is running.
    for (int restart = 0; restart < 2; ++restart) {
        // The claim of 5000 counts as min(5000, 0) = 0. Both players are then at 0, and the
        // earlier time puts the honest one first.
        EXPECT_EQ(Claimer(verified->Port()), std::make_pair(json(2), json(0)))
            << "verified, start " << restart + 1;
        verified = Start(true);
    }
    // and the other way: a best claimed while replays are verified ranks once they are not
    ASSERT_EQ(Send(verified->Port(), "PUT", "/UsersV2/claimer/score.json", "6000",
                   devices.at("claimer").Auth())
                  .status,
              200);
    // The write is accepted but the rank stays: min(6000, 0) is still 0.
    EXPECT_EQ(Claimer(verified->Port()), std::make_pair(json(2), json(0)));
    verified.reset();

    auto again = Start(false);
    // The 6000 was stored all along, so it counts as soon as claims do.
    EXPECT_EQ(Claimer(again->Port()), std::make_pair(json(1), json(6000)))
        << "claimed scores rank again";
}

// Neither server sees the other's writes directly, so equal answers must come from what they share
// in Redis.
TEST(RedisShared, TwoServersOnOneRedisGiveTheSameRanksAndOneOwnerPerId) {
    RedisProcess redis;
    ServerProcess one({"--redis", redis.Address(), "--write-rate", "0", "--read-rate", "0"});
    ServerProcess two({"--redis", redis.Address(), "--write-rate", "0", "--read-rate", "0"});
    // Writes alternate between the servers, as behind one address.
    for (int i = 0; i < 30; ++i) {
        // Even players go through the first server, odd ones through the second, so each must rank
        // records it never handled.
        const int port = i % 2 ? two.Port() : one.Port();
        const Device d = Register(port, "p" + std::to_string(i));
        const json record{{"score", 1000 - 10 * i}, {"lastUpdateTime", "1"}};
        ASSERT_EQ(Send(port, "PUT", "/UsersV2/" + d.id + ".json", record.dump(), d.Auth()).status,
                  200);
    }
    for (const char* id : {"p0", "p7", "p29", "nobody"})
        EXPECT_EQ(Leaderboard(one.Port(), id), Leaderboard(two.Port(), id)) << id;
    // p29 has the lowest score, 710, so its rank of 30 means that the writes of both servers are
    // counted.
    EXPECT_EQ(Leaderboard(two.Port(), "p29").at("index"), 30);
    // p0 was registered through the first server.
    EXPECT_EQ(Send(two.Port(), "POST", "/register/p0").status, 403)
        << "an id registered through one server is taken on the other";
}

TEST(RedisShared, ARedisThatGoesAwayGets503sAndTheServerRecovers) {
    auto redis = std::make_unique<RedisProcess>();
    // Kept apart because the new Redis must come up on the same port, the only address the server
    // knows.
    const int redisPort = redis->Port();
    ServerProcess server({"--redis", redis->Address(), "--write-rate", "0", "--read-rate", "0"});
    const Device d = Register(server.Port(), "p");
    ASSERT_EQ(Send(server.Port(), "PUT", "/UsersV2/p/score.json", "5", d.Auth()).status, 200);

    redis->Stop();
    // With its store gone, the server has to answer each kind of request with 503, reads and the
    // health check included, and must stay up to do so.
    EXPECT_EQ(Send(server.Port(), "PUT", "/UsersV2/p/score.json", "6", d.Auth()).status, 503);
    EXPECT_EQ(Send(server.Port(), "GET", "/getUserRankV2/p").status, 503);
    EXPECT_EQ(Send(server.Port(), "GET", "/healthz").status, 503);
    EXPECT_EQ(Send(server.Port(), "POST", "/register/q").status, 503);

    // A fresh, empty Redis on the same port: the server reconnects on its own, at the latest
    // a second after its last failed call.
    redis = std::make_unique<RedisProcess>(redisPort);
    int health = 0;
    // Waits up to about 3 seconds, well beyond the one second a reconnect may take, and stops at
    // the first 200.
    for (int i = 0; i < 300 && health != 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        health = Send(server.Port(), "GET", "/healthz").status;
    }
    EXPECT_EQ(health, 200);
    // 201 although p was registered before: the new Redis is empty, so the id is free again.
    EXPECT_EQ(Send(server.Port(), "POST", "/register/p").status, 201);
}

// Starts a server on a file that holds nothing but records, two of them damaged, and expects the
// answers a full sort of the sound ones gives.
TEST(Leaderboard, AFileFromBeforeRowsWereKeptGivesTheSameAnswersAndLeavesOutDamage) {
    TempDir dir;
    // Holds only the sound records, so for bad1 and bad2 the expected index is -1.
    std::map<std::string, json> records;
    {
        // The store's file as it was: records as JSON text and nothing beside them.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir.Path() + "/records.sqlite").c_str(), &db), SQLITE_OK);
        std::string sql =
            "CREATE TABLE devices (id TEXT PRIMARY KEY, secret_hash TEXT NOT NULL);"
            "CREATE TABLE records (id TEXT PRIMARY KEY, doc TEXT NOT NULL);"
            "INSERT INTO records VALUES ('bad1', '{\"score\": '), ('bad2', '{\"score\": -4}');";
        for (int i = 0; i < 25; ++i) {
            const std::string id = "o" + std::to_string(i);
            // 25 players share 11 scores, so there are ties: o0, o11 and o22 all get 0, and the
            // earlier time decides. The times stay as given because no server handles these
            // writes.
            records[id] = {{"name", "old " + std::to_string(i)},
                           {"score", i * 37 % 11},
                           {"lastUpdateTime", std::to_string(1600000000000 + i)},
                           {"userId", id}};
            // The text goes into the SQL unescaped, which works only because no name here holds a
            // single quote.
            sql += "INSERT INTO records VALUES ('" + id + "', '" + records[id].dump() + "');";
        }
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        // Closed before a server opens the same file.
        sqlite3_close(db);
    }
    // The first start meets the file as written above, the second whatever the first left in it;
    // both must give the same answers.
    for (const char* start : {"the first start", "the next start"}) {
        ServerProcess server({"--data-dir", dir.Path()});
        for (const char* id : {"o0", "o7", "o24", "bad1", "bad2"})
            EXPECT_EQ(Send(server.Port(), "GET", "/getUserRankV2/" + std::string(id)).body,
                      AnswerFromTree(records, id))
                << id << " at " << start;
    }
}

// The same check for Redis: the data is put there by hand, without rows, before a server first
// connects.
TEST(RedisShared, ARedisFromBeforeMembersCarriedRowsGivesTheSameAnswers) {
    RedisProcess redis;
    std::map<std::string, json> records;
    {
        // Records, rank members without rows and the member of each id, as they were kept.
        redisContext* c = redisConnect("127.0.0.1", redis.Port());
        ASSERT_TRUE(c && !c->err);
        for (int i = 0; i < 25; ++i) {
            const std::string id = "r" + std::to_string(i);
            // No time is given, so each record gets the default one and ties fall to the id: r0,
            // r11 and r22 all score 0 and rank in that order.
            records[id] = {{"name", "old " + std::to_string(i)},
                           {"score", i * 37 % 11},
                           {"userId", id},
                           {"flag", i}};
            const std::string doc = records[id].dump();
            const std::string member =
                server::RankKey::Of(id, server::RankFieldsOf(records[id])).Encoded();
            // Each member gets the sorted-set score 0, and Redis orders members of equal score by
            // their bytes, so the encoded key alone carries the rank.
            for (const auto& command :
                 std::vector<std::vector<std::string>>{{"SET", "ct:rec:" + id, doc},
                                                       {"ZADD", "ct:rank", "0", member},
                                                       {"HSET", "ct:rankkey", id, member}}) {
                // Sent as pointers with lengths, so a member may hold any byte, spaces and NUL
                // included. The pointers reach into command, which outlives the call.
                std::vector<const char*> argv;
                std::vector<size_t> lengths;
                for (const auto& a : command) {
                    argv.push_back(a.data());
                    lengths.push_back(a.size());
                }
                freeReplyObject(redisCommandArgv(c, int(argv.size()), argv.data(), lengths.data()));
            }
        }
        redisFree(c);
    }
    ServerProcess server({"--redis", redis.Address()});
    for (const char* id : {"r0", "r7", "r24", "nobody"})
        EXPECT_EQ(Send(server.Port(), "GET", "/getUserRankV2/" + std::string(id)).body,
                  AnswerFromTree(records, id))
            << id;
}

TEST(Leaderboard, MalformedIdIsRefused) {
    TempDir dir;
    ServerProcess server({"--data-dir", dir.Path()});
    // %2E decodes to a dot, which no key may hold, so the id must be checked after decoding and
    // not as it stands in the URL.
    EXPECT_EQ(Send(server.Port(), "GET", "/getUserRankV2/a%2Eb").status, 400);
    EXPECT_EQ(Send(server.Port(), "GET", "/getUserRankV2/").status, 400);
    // The id is fine here; it is the method that this path does not take.
    EXPECT_EQ(Send(server.Port(), "PUT", "/getUserRankV2/a").status, 405);
}

}  // namespace
}  // namespace server_test
