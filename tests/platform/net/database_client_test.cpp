// The record tree client against the real server: sign-in and its secret, writes in order,
// reads as tasks, and the write queue across a server outage and a restart of the game.
#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "answer_dropping_proxy.h"
#include "live_server.h"
#include "platform/device/device_id.h"
#include "platform/log/log.h"
#include "platform/net/database.h"
#include "platform/net/device_credentials.h"
#include "support/temp_dir.h"

namespace platform::net {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test_support::LiveServer;
using test_support::PumpUntil;

class Database : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetEcho(false);
        // Discards lines kept from earlier tests, so the tests that search the log judge their own
        // lines.
        Log::TakeRecent();
    }
    void TearDown() override { Log::SetEcho(true); }

    // The data directory decides who the client is: a second client on the same directory plays a
    // restart of the game, and one on another directory plays another device.
    DatabaseClient::Options For(const std::string& service, const std::string& dataDir,
                                const std::string& id = "device-1") {
        return {service, dataDir, id, 50ms, 200ms};
    }
    /// The node as a fresh read through client sees it.
    json Read(DatabaseClient& client, const std::string& path) {
        // The read finishes while PumpUntil runs, so the result is asked for only after that. Use
        // this for paths the client may read, because a faulted task fails the test; an absent
        // node comes back as a JSON null.
        auto task = client.Root().Child(path).GetValue();
        EXPECT_TRUE(PumpUntil([&] { return task->IsCompleted(); }));
        EXPECT_FALSE(task->IsFaulted()) << path;
        return task->Result().Value();
    }

    // Members are destroyed in reverse order, so the server goes before the directory that holds
    // its store. Clients are locals of the tests and are gone before the http client they were
    // given.
    TempDir dir;
    LiveServer server{dir.File("store")};
    HttpClient http;
};

TEST_F(Database, SignInStoresAPrivateSecretThatNoLogShows) {
    DatabaseClient client(http, For(server.Url(), dir.File("")));
    ASSERT_TRUE(PumpUntil([&] { return client.State() == DatabaseClient::SignIn::SignedIn; }));
    const std::string file = DeviceCredentials::PathIn(dir.File(""));
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // The mask removes the file type bits, leaving the permissions: read and write for the owner,
    // nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const auto stored = DeviceCredentials::Load(dir.File(""), "device-1");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->secret.size(), 64u) << "256 bits as hex";
    EXPECT_TRUE(stored->registered);
    // A write after sign-in makes the log search below cover an authorised request as well as the
    // registration.
    client.Root().Child("UsersV2/device-1/score").SetInt64(3);
    ASSERT_TRUE(PumpUntil([&] { return client.PendingWrites() == 0; }));
    for (const auto& line : Log::TakeRecent())
        EXPECT_EQ(line.find(stored->secret), std::string::npos);

    // The next start signs in from the file, with no request.
    DatabaseClient again(http, For(server.Url(), dir.File("")));
    // Nothing is pumped between construction and this check, so the constructor itself must have
    // loaded the registered secret.
    EXPECT_EQ(again.State(), DatabaseClient::SignIn::SignedIn);
}

// Another device (or this one after its data was wiped) cannot prove the id: it goes on as a
// new player under a new id, and the first owner's record stays out of its reach.
TEST_F(Database, ASecondDeviceWithTheSameIdBecomesANewPlayer) {
    TempDir otherDevice;
    DatabaseClient owner(http, For(server.Url(), dir.File("")));
    ASSERT_TRUE(PumpUntil([&] { return owner.State() == DatabaseClient::SignIn::SignedIn; }));
    owner.Root().Child("UsersV2/device-1/score").SetInt64(500);
    ASSERT_TRUE(PumpUntil([&] { return owner.PendingWrites() == 0; }));

    std::string told;
    auto options = For(server.Url(), otherDevice.File(""));
    options.onNewIdentity = [&](const std::string& id) { told = id; };
    DatabaseClient second(http, options);
    ASSERT_TRUE(PumpUntil([&] { return second.State() == DatabaseClient::SignIn::SignedIn; }));
    EXPECT_NE(second.UserId(), "device-1");
    EXPECT_EQ(second.UserId(), told);
    EXPECT_EQ(second.UserId(), platform::DeviceIdentifier(otherDevice.File("")))
        << "the new id is the device's from now on";
    // The write to the owner's record goes first on purpose. The queue can reach zero only if the
    // refused write is dropped and the player's own write behind it still goes out.
    second.Root().Child("UsersV2/device-1/score").SetInt64(0);
    second.Root().Child("UsersV2/" + second.UserId() + "/score").SetInt64(7);
    ASSERT_TRUE(PumpUntil([&] { return second.PendingWrites() == 0; }));
    // The Read helper would fail the test here, since this read is expected to fault.
    auto read = second.Root().Child("UsersV2/device-1/score").GetValue();
    ASSERT_TRUE(PumpUntil([&] { return read->IsCompleted(); }));
    EXPECT_TRUE(read->IsFaulted());
    EXPECT_EQ(Read(owner, "UsersV2/device-1/score"), 500);
    EXPECT_EQ(Read(second, "UsersV2/" + second.UserId() + "/score"), 7);
}

// The server commits the registration and its answer is lost: the device asks again with the
// secret it kept, in the same run and after a restart of the game, and is let in.
TEST_F(Database, ALostAnswerToTheFirstSignInCostsNothing) {
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "the game restarts" : "the same run");
        TempDir device;
        // Both rounds use the same server, so each needs an id of its own; the first round's id is
        // already registered with a secret that the second round's empty directory does not hold.
        const std::string id = restart ? "device-r" : "device-s";
        test_support::AnswerDroppingProxy proxy(server.Port(), "POST /register/", 1);
        auto client = std::make_unique<DatabaseClient>(http, For(proxy.Url(), device.File(""), id));
        client->Root().Child("UsersV2/" + id + "/score").SetInt64(42);
        // The proxy counts a drop when the server's answer reaches it, so from here on the
        // registration request has been handled although the client has not heard of it.
        ASSERT_TRUE(PumpUntil([&] { return proxy.Dropped() == 1; }));
        if (restart) {
            // The old client is destroyed before the new one is built. Assigning directly would
            // construct the second while the first still had the same data directory in use.
            client.reset();
            client = std::make_unique<DatabaseClient>(http, For(proxy.Url(), device.File(""), id));
        }
        ASSERT_TRUE(PumpUntil([&] { return client->State() == DatabaseClient::SignIn::SignedIn; }));
        EXPECT_EQ(client->UserId(), id) << "no new identity: the id was ours all along";
        ASSERT_TRUE(PumpUntil([&] { return client->PendingWrites() == 0; }));
        EXPECT_EQ(Read(*client, "UsersV2/" + id + "/score"), 42);
    }
}

// Writes held until the record is known; a whole record put first replaces the field writes
// waiting for it, so the service never holds a record of those fields alone.
TEST_F(Database, HeldWritesWaitAndAWholeRecordGoesFirst) {
    auto options = For(server.Url(), dir.File(""));
    options.holdWrites = true;
    DatabaseClient client(http, options);
    const auto node = client.Root().Child("UsersV2/device-1");
    node.Child("clientVersion").SetInt32(10);
    node.Child("lastUpdateTime").SetString("5");
    // The path begins with the same text as the record's but names a sibling node. Replacing
    // waiting writes must therefore compare whole path parts, not just leading characters.
    client.Root().Child("UsersV2/device-1x/flag").SetInt32(3);  // another path: stays queued
    ASSERT_TRUE(PumpUntil([&] { return client.State() == DatabaseClient::SignIn::SignedIn; }));
    EXPECT_EQ(Read(client, "UsersV2/device-1"), nullptr) << "nothing sent while held";
    EXPECT_EQ(client.PendingWrites(), 3u);
    node.SetValueFirst(json{{"name", "Ada"}, {"score", 635}, {"userId", "device-1"}});
    // Three writes were waiting; the record takes the place of the two fields below its node,
    // which leaves itself and the sibling's flag.
    EXPECT_EQ(client.PendingWrites(), 2u);
    node.Child("flag").SetInt32(58);
    client.ReleaseWrites();
    ASSERT_TRUE(PumpUntil([&] { return client.PendingWrites() == 0; }));
    // The flag was queued after the record and so is added to it. The absence of clientVersion and
    // lastUpdateTime shows that the two replaced field writes were not sent.
    EXPECT_EQ(Read(client, "UsersV2/device-1"),
              json::parse(R"({"name":"Ada","score":635,"userId":"device-1","flag":58})"));
}

TEST_F(Database, SetsEveryKindAndReadsSnapshots) {
    DatabaseClient client(http, For(server.Url(), dir.File("")));
    const auto node = client.Root().Child("UsersV2").Child("device-1");
    node.SetRawJson(R"({"name":"","score":0,"userId":"device-1","lastUpdateTime":"1",
                        "clientVersion":10,"flag":183})");
    // The value is 2^53 + 1. Passing through a double anywhere on the way would turn it into
    // 9007199254740992, which the text comparison below would catch.
    node.Child("score").SetInt64(9007199254740993);  // past a double's exact integers
    node.Child("flag").SetInt32(58);
    node.Child("name").SetString("Zoë \"<b>\"");
    node.SetRawJson("{not json");  // dropped here, never sent
    ASSERT_TRUE(PumpUntil([&] { return client.PendingWrites() == 0; }));

    auto whole = node.GetValue();
    auto absent = node.Child("nothing").GetValue();
    auto other = client.Root().Child("UsersV2/device-2").GetValue();
    std::vector<std::string> order;
    // This continuation is added before anything is pumped, so it has to wait for the read. The
    // one added at the end of the test finds the task complete and must run inside the call.
    whole->ContinueWith([&](const DbTask&) { order.push_back("whole"); });
    ASSERT_TRUE(PumpUntil(
        [&] { return whole->IsCompleted() && absent->IsCompleted() && other->IsCompleted(); }));
    ASSERT_FALSE(whole->IsFaulted());
    EXPECT_EQ(order, std::vector<std::string>{"whole"});
    const DataSnapshot& s = whole->Result();
    EXPECT_TRUE(s.Exists());
    EXPECT_EQ(s.Key(), "device-1");
    EXPECT_EQ(s.Child("score").ValueText(), "9007199254740993");
    EXPECT_EQ(s.Child("flag").ValueText(), "58");
    EXPECT_EQ(s.Child("name").ValueText(), "Zoë \"<b>\"");
    EXPECT_NE(s.Child("lastUpdateTime").ValueText(), "1") << "the time is the server's";
    EXPECT_FALSE(s.Child("missing").Exists());

    EXPECT_FALSE(absent->IsFaulted());
    EXPECT_FALSE(absent->Result().Exists()) << "an absent node is a snapshot of null";
    EXPECT_EQ(absent->Result().ValueText(), "");
    EXPECT_TRUE(other->IsFaulted()) << "another device's record is not readable";

    bool ranAtOnce = false;
    whole->ContinueWith([&](const DbTask&) { ranAtOnce = true; });
    EXPECT_TRUE(ranAtOnce);
}

TEST_F(Database, ARefusedWriteIsDroppedAndTheNextOnesGoOn) {
    DatabaseClient client(http, For(server.Url(), dir.File("")));
    const auto node = client.Root().Child("UsersV2/device-1");
    // Two refused writes stand ahead of a valid one. If a refusal were retried the queue would not
    // empty, and if it stopped the queue the score of 12 would not arrive.
    node.Child("flag").SetInt32(999);
    node.Child("score").SetString("not a number");
    node.Child("score").SetInt64(12);
    ASSERT_TRUE(PumpUntil([&] { return client.PendingWrites() == 0; }));
    EXPECT_EQ(Read(client, "UsersV2/device-1"), json::parse(R"({"score":12})"));
    bool logged = false;
    for (const auto& line : Log::TakeRecent())
        logged |= line.find("refused a write to UsersV2/device-1/flag (400)") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(Database, WritesMadeOfflineSurviveARestartAndArriveInOrder) {
    const int port = server.Port();
    server.Stop();
    {
        // First start with no service: nothing signs in, the writes wait on disk.
        DatabaseClient offline(http, For("http://127.0.0.1:" + std::to_string(port), dir.File("")));
        // The four writes overlap so that the result shows their order: score 5 is replaced by the
        // record's 1, and the record's name \"a\" by \"b\". All four stay queued, as a later whole
        // record set in the ordinary way does not remove the earlier field write.
        const auto node = offline.Root().Child("UsersV2/device-1");
        node.Child("score").SetInt64(5);
        node.SetRawJson(R"({"score":1,"name":"a","userId":"device-1"})");
        node.Child("name").SetString("b");
        node.Child("lastUpdateTime").SetString("1700000000000");
        // Waiting for the offline state makes sure sign-in was tried and failed before the client
        // is destroyed with its writes unsent.
        ASSERT_TRUE(PumpUntil([&] { return offline.State() == DatabaseClient::SignIn::Offline; }));
        EXPECT_EQ(offline.PendingWrites(), 4u);
    }
    // The game starts again; the service is back.
    LiveServer back(dir.File("store"), port);
    DatabaseClient client(http, For(back.Url(), dir.File("")));
    EXPECT_EQ(client.PendingWrites(), 4u) << "the queue came back from disk";
    ASSERT_TRUE(PumpUntil([&] { return client.PendingWrites() == 0; }));
    // Any other order would leave score 5 or name "a".
    json node = Read(client, "UsersV2/device-1");
    EXPECT_TRUE(node.contains("lastUpdateTime"));
    node.erase("lastUpdateTime");  // the server's time of the write
    EXPECT_EQ(node, json::parse(R"({"score":1,"name":"b","userId":"device-1"})"));
}

TEST_F(Database, AnOutageDuringPlayDelaysWritesUntilTheServiceAnswers) {
    // The port is kept because the client goes on using the address it was built with, so the
    // returning server has to listen there.
    const int port = server.Port();
    DatabaseClient client(http, For(server.Url(), dir.File("")));
    const auto score = client.Root().Child("UsersV2/device-1/score");
    score.SetInt64(1);
    ASSERT_TRUE(PumpUntil([&] { return client.PendingWrites() == 0; }));

    server.Stop();
    // These are 39 writes to one path. Score 2 is already being sent and must stay as it is, while
    // 3 to 40 fold into a single write of 40; with the flag that makes the three counted below.
    for (int s = 2; s <= 40; ++s) score.SetInt64(s);  // a long game: the score rises often
    client.Root().Child("UsersV2/device-1/flag").SetInt32(7);
    ASSERT_TRUE(PumpUntil([&] { return !http.Reach().IsReachable(); }));
    // Score 2 was on its way when the service went; the unsent scores fold into the last.
    EXPECT_EQ(client.PendingWrites(), 3u);

    LiveServer back(dir.File("store"), port);
    ASSERT_TRUE(PumpUntil([&] { return client.PendingWrites() == 0; }));
    EXPECT_EQ(Read(client, "UsersV2/device-1"), json::parse(R"({"score":40,"flag":7})"));
}

TEST_F(Database, DamagedQueueAndSecretFilesAreSetAsideNotFatal) {
    // Both files are spoiled before the client exists, since it reads them when it starts: one is
    // not a database, the other is JSON cut off after a key.
    std::ofstream(dir.File("net-queue.sqlite")) << "this is no database at all";
    std::ofstream(DeviceCredentials::PathIn(dir.File(""))) << "{\"userId\":";
    DatabaseClient client(http, For(server.Url(), dir.File("")));
    EXPECT_EQ(client.PendingWrites(), 0u);
    // An empty queue alone would not show that the client recovered. This write needs a working
    // queue and a new secret that the server accepts for the same id.
    client.Root().Child("UsersV2/device-1/score").SetInt64(8);
    ASSERT_TRUE(PumpUntil([&] { return client.PendingWrites() == 0; }));
    EXPECT_EQ(Read(client, "UsersV2/device-1/score"), 8);
    std::string log;
    for (const auto& line : Log::TakeRecent()) log += line + "\n";
    EXPECT_NE(log.find("write queue file is damaged"), std::string::npos) << log;
    EXPECT_NE(log.find("device secret file is damaged"), std::string::npos) << log;
}

// The client stays alive and signed in while the server is replaced by one with an empty store on
// the same port. The write then meets a service that does not know the device, and must survive
// until the client has registered again; reading it back under device-1 shows that the id was
// kept.
TEST_F(Database, AServiceThatForgotTheDeviceSignsItInAgain) {
    DatabaseClient client(http, For(server.Url(), dir.File("")));
    ASSERT_TRUE(PumpUntil([&] { return client.State() == DatabaseClient::SignIn::SignedIn; }));
    const int port = server.Port();
    server.Stop();
    TempDir wiped;
    LiveServer fresh(wiped.File("store"), port);
    client.Root().Child("UsersV2/device-1/score").SetInt64(77);
    ASSERT_TRUE(PumpUntil([&] { return client.PendingWrites() == 0; }));
    EXPECT_EQ(Read(client, "UsersV2/device-1/score"), 77);
}

}  // namespace
}  // namespace platform::net
