// The server under clients that misbehave or die: slow senders, too many connections or
// writes, SIGKILL during writes, SIGTERM with requests in flight; and the access log.
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "test_support.h"

namespace server_test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// With --threads 1, a slow client that held the thread would stall everyone else. The request is
// 34 bytes, so at one byte a second it needs over half a minute, far past the 1500 ms limit. Each
// byte still arrives within 1500 ms of the one before, so a limit that started afresh with every
// byte would never cut these clients off.
TEST(Protection, SlowClientsDoNotBlockOthersAndAreCutOff) {
    TempDir dir;
    ServerProcess server({"--data-dir", dir.Path(), "--read-timeout-ms", "1500", "--threads", "1"});
    const std::string request = "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n";
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 20; ++i) {
        slow.push_back(std::make_unique<RawConnection>(server.Port()));
        ASSERT_TRUE(slow.back()->Write(request.substr(0, 1)));
    }
    // One more byte a second from each slow client, while others come and go.
    std::atomic<bool> stop{false};
    std::thread dribble([&] {
        for (size_t sent = 1; sent < request.size() && !stop; ++sent) {
            for (auto& c : slow) c->Write(request.substr(sent, 1));
            // The second is slept in ten slices so that the thread sees stop within about 100 ms.
            for (int i = 0; i < 10 && !stop; ++i) std::this_thread::sleep_for(100ms);
        }
    });
    for (int i = 0; i < 50; ++i) ASSERT_EQ(Send(server.Port(), "GET", "/healthz").status, 200);
    // The slow clients get no answer, only a closed connection once the read limit passes.
    for (auto& c : slow) {
        const std::string got = c->ReadUntilClosed(5s);
        EXPECT_TRUE(c->ClosedByPeer());
        EXPECT_EQ(got.find("200 OK"), std::string::npos);
    }
    // Without this the join would wait until the rest of the request had been dribbled out.
    stop = true;
    dribble.join();
}

// Each of the three connections gets a full answer before the next one opens, so all three are
// known to be accepted. HTTP/1.1 keeps them open after the answer, and so they go on counting
// against the cap.
TEST(Protection, ConnectionCapClosesConnectionsBeyondIt) {
    TempDir dir;
    ServerProcess server({"--data-dir", dir.Path(), "--max-connections", "3"});
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<RawConnection>(server.Port()));
        ASSERT_TRUE(held.back()->Write("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"));
        ASSERT_NE(held.back()->ReadAnswer().find("200 OK"), std::string::npos);
    }
    EXPECT_EQ(Send(server.Port(), "GET", "/healthz").status, 0) << "a fourth is turned away";
    held.clear();
    int status = 0;
    // The server notices the closed connections in its own time, so the request is repeated, with
    // 10 ms pauses, up to a hundred times.
    for (int i = 0; i < 100 && status != 200; ++i) {
        std::this_thread::sleep_for(10ms);
        status = Send(server.Port(), "GET", "/healthz").status;
    }
    EXPECT_EQ(status, 200) << "room again once the held connections close";
}

TEST(Protection, WritesPerAddressAreRateLimited) {
    TempDir dir;
    // one write every 4 s once the burst is spent
    ServerProcess server({"--data-dir", dir.Path(), "--write-rate", "0.25", "--write-burst", "3"});
    const Device me = Register(server.Port(), "d");  // the first of the three
    EXPECT_EQ(Send(server.Port(), "PUT", "/UsersV2/d/score.json", "1", me.Auth()).status, 200);
    const HttpAnswer allowed = Send(server.Port(), "PUT", "/UsersV2/d/score.json", "2", me.Auth());
    EXPECT_EQ(allowed.status, 200);
    EXPECT_EQ(allowed.headers.count("retry-after"), 0u);
    // The registration and the two scores have emptied the bucket of three. At 0.25 writes a
    // second the next one takes 1 / 0.25 = 4 seconds to come, which is the Retry-After expected
    // below.
    const HttpAnswer refused = Send(server.Port(), "PUT", "/UsersV2/d/score.json", "3", me.Auth());
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.headers.count("retry-after") ? refused.headers.at("retry-after") : "", "4")
        << "the seconds until the bucket holds a write again";
    // The refused "3" must not have reached the store, so the last accepted score is still there.
    EXPECT_EQ(Send(server.Port(), "GET", "/UsersV2/d/score.json", "", me.Auth()).body, "2");
    EXPECT_EQ(Send(server.Port(), "GET", "/getUserRankV2/d").status, 200)
        << "reads have a bucket of their own";
}

// A record, a rank and a single score are three kinds of read, yet they draw on one bucket of
// three. The registration costs none of it, or the third read would already be refused.
TEST(Protection, ReadsPerAddressAreRateLimited) {
    TempDir dir;
    ServerProcess server({"--data-dir", dir.Path(), "--read-rate", "1", "--read-burst", "3"});
    const Device me = Register(server.Port(), "r");
    EXPECT_EQ(Send(server.Port(), "GET", "/UsersV2/r.json", "", me.Auth()).status, 200);
    EXPECT_EQ(Send(server.Port(), "GET", "/getUserRankV2/r").status, 200);
    EXPECT_EQ(Send(server.Port(), "GET", "/UsersV2/r/score.json", "", me.Auth()).status, 200);
    const HttpAnswer refused = Send(server.Port(), "GET", "/getUserRankV2/r");
    EXPECT_EQ(refused.status, 429);
    // At one read a second an empty bucket holds a read again after 1 / 1 = 1 second.
    EXPECT_EQ(refused.headers.count("retry-after") ? refused.headers.at("retry-after") : "", "1");
    EXPECT_EQ(Send(server.Port(), "GET", "/UsersV2/r.json", "", me.Auth()).status, 429);
    EXPECT_EQ(Send(server.Port(), "PUT", "/UsersV2/r/score.json", "1", me.Auth()).status, 200)
        << "writes have a bucket of their own";
    EXPECT_EQ(Send(server.Port(), "GET", "/config").status, 200)
        << "the configuration is not a read of the store";
}

// One address opens a thousand connections and sends one byte on each, as a slow client does;
// the cap of the whole server is that same thousand. Every other address is still served.
TEST(Protection, OneAddressCannotTakeEveryConnection) {
    TempDir dir;
    ServerProcess server({"--data-dir", dir.Path(), "--max-connections", "1000",
                          "--max-connections-per-address", "64"});
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 1000; ++i) {
        // The second loopback address makes these connections count as another client's, although
        // both clients run on this machine.
        slow.push_back(std::make_unique<RawConnection>(server.Port(), "127.0.0.2"));
        // This holds even for connections past the share: the kernel completes the handshake
        // before the server can accept and close them.
        ASSERT_TRUE(slow.back()->Connected());
        // The result is not checked, because the server may already have closed this connection.
        slow.back()->Write("G");
    }
    int served = 0;
    for (int i = 0; i < 50; ++i) served += Send(server.Port(), "GET", "/healthz").status == 200;
    EXPECT_EQ(served, 50) << "127.0.0.1 is served while 127.0.0.2 holds its connections";

    // 127.0.0.2 holds its share, no more: the connections past it are closed at once.
    size_t closed = 0;
    for (int i = 0; i < 200 && closed != 1000u - 64u; ++i) {
        std::this_thread::sleep_for(10ms);
        // Every round counts all connections anew, so the total starts from zero; otherwise a
        // closed one would be added once per round. The goal is 1000 - 64 = 936.
        closed = 0;
        for (auto& c : slow) closed += c->ClosedByPeerNow();
    }
    EXPECT_EQ(closed, 1000u - 64u);
    // The 64 connections that were kept have sent only "G" and still fill the share, so even a
    // complete request from the same address gets no 200.
    RawConnection another(server.Port(), "127.0.0.2");
    another.Write("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(another.ReadAnswer(std::chrono::milliseconds(500)).find("200 OK"), std::string::npos);
}

// Redis stops answering (SIGSTOP) while clients keep asking: what needs Redis answers 503 in
// well under a second, what does not still answers, and once Redis thaws all is served again.
TEST(Protection, AFrozenRedisGets503sAtOnceAndTheRestIsServed) {
    RedisProcess redis;
    ServerProcess server({"--redis", redis.Address(), "--write-rate", "0", "--read-rate", "0"});
    // Registered and scored while Redis still answers, so that the requests below fail for want of
    // Redis and not for want of a record.
    const Device d = Register(server.Port(), "frozen");
    ASSERT_EQ(Send(server.Port(), "PUT", "/UsersV2/frozen/score.json", "5", d.Auth()).status, 200);

    redis.Signal(SIGSTOP);
    // One request and the status it must get while Redis is frozen.
    struct Ask {
        const char* method;
        const char* target;
        int status;
    };
    // The first three need nothing from Redis. The health check is among those that do: it reports
    // 503 while the store cannot answer.
    const std::vector<Ask> asks{{"GET", "/config", 200},
                                {"GET", "/ip", 200},
                                {"GET", "/geo/1.0.0.1/json/", 200},
                                {"GET", "/healthz", 503},
                                {"GET", "/getUserRankV2/frozen", 503},
                                {"GET", "/UsersV2/frozen.json", 503},
                                {"PUT", "/UsersV2/frozen/score.json", 503},
                                {"POST", "/register/frozen", 503}};
    std::atomic<int> wrong{0}, answered{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < 16; ++t)
        clients.emplace_back([&, t] {
            for (int round = 0; round < 4; ++round) {
                // Each thread starts at another entry: thread 3 asks entries 3, 4, 5 and 6. The 16
                // threads with 4 rounds make 64 requests, so each of the 8 entries is asked 8
                // times, mixed with the others.
                const Ask& a = asks[(t + round) % asks.size()];
                // The second letter tells PUT from GET and POST, so only the PUT carries a body.
                // An answer that takes longer than the 1000 ms limit counts as wrong too.
                const HttpAnswer got =
                    Send(server.Port(), a.method, a.target, a.method[1] == 'U' ? "6" : "", d.Auth(),
                         std::chrono::milliseconds(1000));
                ++answered;
                if (got.status != a.status) {
                    ++wrong;
                    ADD_FAILURE() << a.method << " " << a.target << ": " << got.status;
                }
            }
        });
    for (auto& c : clients) c.join();
    EXPECT_EQ(answered, 64);
    EXPECT_EQ(wrong, 0) << "every answer within a second, 503 where Redis is needed";

    redis.Signal(SIGCONT);
    int status = 0;
    // The server may need a while to reach Redis again, so the read is tried up to 300 times.
    for (int i = 0; i < 300 && status != 200; ++i) {
        std::this_thread::sleep_for(10ms);
        status = Send(server.Port(), "GET", "/UsersV2/frozen/score.json", "", d.Auth()).status;
    }
    EXPECT_EQ(status, 200);
    // Still the score from before the freeze: the "6" of the PUTs that were answered 503 must not
    // turn up later.
    EXPECT_EQ(Send(server.Port(), "GET", "/UsersV2/frozen/score.json", "", d.Auth()).body, "5");
}

// All three requests come from the same loopback peer, so only the forwarded address can tell them
// apart. With a burst of one, the first two pass because their addresses differ. The third
// registers a new id and is refused only because its address has already spent its write.
TEST(Protection, BehindATrustedProxyEachForwardedAddressHasItsOwnLimit) {
    TempDir dir;
    ServerProcess server(
        {"--data-dir", dir.Path(), "--trust-proxy", "--write-rate", "1", "--write-burst", "1"});
    auto from = [](const char* address) {
        return std::map<std::string, std::string>{{"X-Forwarded-For", address}};
    };
    EXPECT_EQ(Send(server.Port(), "POST", "/register/a", "", from("198.51.100.1")).status, 201);
    EXPECT_EQ(Send(server.Port(), "POST", "/register/b", "", from("198.51.100.2")).status, 201);
    EXPECT_EQ(Send(server.Port(), "POST", "/register/c", "", from("198.51.100.1")).status, 429);
}

TEST(Protection, HugeHeadersAndGarbageAreRefused) {
    TempDir dir;
    ServerProcess server({"--data-dir", dir.Path()});
    RawConnection big(server.Port());
    big.Write("GET /healthz HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(10000, 'a') + "\r\n\r\n");
    EXPECT_NE(big.ReadAnswer().find("431"), std::string::npos);
    RawConnection garbage(server.Port());
    // The blank line at the end completes the header block, so the server can judge it at once
    // instead of waiting for more.
    garbage.Write("\x16\x03\x01 not http at all\r\n\r\n");
    EXPECT_NE(garbage.ReadAnswer().find("400 Bad Request"), std::string::npos);
    // Neither bad request may take the server down or keep it from answering others.
    EXPECT_EQ(Send(server.Port(), "GET", "/healthz").status, 200);
}

// The write-ahead log is copied into the store's file while the server runs, so that the log
// stays small (a log never copied grows with every write, and every read searches it).
TEST(Protection, TheStoresLogIsCheckpointedWhileTheServerRuns) {
    TempDir dir;
    ServerProcess server({"--data-dir", dir.Path(), "--write-rate", "0", "--read-rate", "0"});
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([&, w] {
            for (int i = 0; i < 80; ++i) {
                // Writer and counter make each id unique, as in "c2-17", so every registration and
                // every record is a new row, not an update of an old one.
                const Device d =
                    Register(server.Port(), "c" + std::to_string(w) + "-" + std::to_string(i));
                const json record{{"name", std::string(100, 'n')}, {"score", i}};
                EXPECT_EQ(Send(server.Port(), "PUT", "/UsersV2/" + d.id + ".json", record.dump(),
                               d.Auth())
                              .status,
                          200);
            }
        });
    for (auto& t : writers) t.join();
    // 640 writes of a few pages each: the log passed the thousand pages that ask for a copy.
    // A copy that met the committer mid-update is tried again at the next commit, so a write
    // now and then stands for the players who keep writing.
    const std::string file = dir.Path() + "/records.sqlite";
    const Device late = Register(server.Port(), "late");
    uintmax_t size = 0;
    // The main file grows only when pages are copied into it from the log, so its size shows that
    // a copy has happened. The loop ends at 64 KiB or after 200 writes.
    for (int i = 0; i < 200 && size < 64 * 1024; ++i) {
        std::this_thread::sleep_for(10ms);
        const json record{{"name", "late"}, {"score", i}};
        Send(server.Port(), "PUT", "/UsersV2/" + late.id + ".json", record.dump(), late.Auth());
        size = std::filesystem::file_size(file);
    }
    EXPECT_GE(size, 64u * 1024) << "the records are still only in the log";
    // SQLite keeps the log beside the database under the same name with "-wal" added. A copy lets
    // the log be reused from its start but does not shorten the file, so this size shows how far
    // it ever grew.
    EXPECT_LT(std::filesystem::file_size(file + "-wal"), 16u * 1024 * 1024);
}

// A write is noted only after its 200 has arrived, so the list holds nothing but what the server
// has promised to keep. After SIGKILL and a restart on the same folder, each noted score must be
// read back.
TEST(Protection, AcknowledgedWritesSurviveSigkill) {
    TempDir dir;
    std::mutex mutex;
    std::vector<std::pair<Device, int>> acknowledged;
    {
        ServerProcess server({"--data-dir", dir.Path(), "--write-rate", "0", "--read-rate", "0"});
        std::atomic<bool> stop{false};
        std::vector<std::thread> writers;
        for (int w = 0; w < 4; ++w)
            writers.emplace_back([&, w] {
                for (int i = 0; !stop; ++i) {
                    const std::string id = "w" + std::to_string(w) + "-" + std::to_string(i);
                    const HttpAnswer reg = Send(server.Port(), "POST", "/register/" + id);
                    // Once the server is killed no request succeeds any more, and the writer ends
                    // here or at the PUT below.
                    if (reg.status != 201) return;
                    const Device d{id, reg.Json().value("secret", "")};
                    // The score names its writer and step: writer 3 at step 12 writes 3012. Scores
                    // stay distinct while each writer makes fewer than 1000.
                    const int score = 1000 * w + i;
                    if (Send(server.Port(), "PUT", "/UsersV2/" + id + "/score.json",
                             std::to_string(score), d.Auth())
                            .status != 200)
                        return;
                    std::lock_guard lock(mutex);
                    acknowledged.emplace_back(d, score);
                }
            });
        while (true) {
            // The sleep comes before the lock is taken, so the writers can add to the list
            // meanwhile.
            std::this_thread::sleep_for(20ms);
            std::lock_guard lock(mutex);
            if (acknowledged.size() >= 100) break;
        }
        server.Signal(SIGKILL);  // in the middle of the writers' stream
        stop = true;
        // After the joins nobody else touches the list, so the code below reads it without the
        // mutex.
        for (auto& t : writers) t.join();
        // Reaps the killed process, so that it is gone before the next server opens the same
        // folder.
        server.Wait();
    }
    ASSERT_GE(acknowledged.size(), 100u);
    ServerProcess restarted({"--data-dir", dir.Path()});
    for (const auto& [device, score] : acknowledged)
        ASSERT_EQ(Send(restarted.Port(), "GET", "/UsersV2/" + device.id + "/score.json", "",
                       device.Auth())
                      .body,
                  std::to_string(score))
            << device.id;
    const auto best =
        std::max_element(acknowledged.begin(), acknowledged.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    // Each writer had at most one write in flight, which may have landed unacknowledged.
    const int index =
        Send(restarted.Port(), "GET", "/getUserRankV2/" + best->first.id).Json().at("index");
    EXPECT_GE(index, 1) << "the rank tree is rebuilt from the store";
    // Each of the four writers may have one higher score that was stored but never acknowledged,
    // so the best acknowledged one can be fifth at worst.
    EXPECT_LE(index, 1 + 4);
}

TEST(Protection, SigtermAnswersRequestsInFlightAndClosesIdleOnes) {
    TempDir dir;
    ServerProcess server({"--data-dir", dir.Path()});
    RawConnection idle(server.Port());
    idle.Write("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_NE(idle.ReadAnswer().find("200 OK"), std::string::npos);
    RawConnection busy(server.Port());
    busy.Write("GET /healthz HTTP/1.1\r\nHost: x\r\n");  // the request's last line is still to come
    // Gives the server time to read the unfinished request, so that it counts as in flight when
    // the signal comes.
    std::this_thread::sleep_for(200ms);

    server.Signal(SIGTERM);
    // The idle connection has to close while the busy request is still unfinished, which shows
    // that the one does not wait for the other.
    idle.ReadUntilClosed(3s);
    EXPECT_TRUE(idle.ClosedByPeer()) << "an idle connection is closed at once";
    // The blank line completes the request only after the shutdown has begun; it must still be
    // answered, with a header telling the client that the connection ends.
    busy.Write("\r\n");
    const std::string answer = busy.ReadAnswer();
    EXPECT_NE(answer.find("200 OK"), std::string::npos) << answer;
    EXPECT_NE(answer.find("Connection: close"), std::string::npos);
    // Exit code 0 means the server ended by itself; death by an unhandled SIGTERM would give 128 +
    // 15 = 143.
    EXPECT_EQ(server.Wait(), 0);
}

TEST(Protection, AccessLogHoldsNoSecret) {
    TempDir dir;
    ServerProcess server({"--data-dir", dir.Path()});
    const Device me = Register(server.Port(), "logged");
    // The secret is sent both in the query and with the request's credentials, so the log could
    // leak it by either way.
    Send(server.Port(), "PUT", "/UsersV2/logged/score.json?auth=" + me.secret, "1", me.Auth());
    Send(server.Port(), "GET", "/UsersV2/logged.json", "", me.Auth());
    server.Signal(SIGTERM);
    // The log is read only after the process has ended, when nothing more can be added to it.
    server.Wait();
    const std::string log = server.Stderr();
    // This line must be found first: on an empty log the three checks for absence below would pass
    // without proving anything.
    EXPECT_NE(log.find("\"path\":\"/UsersV2/logged.json\""), std::string::npos) << log;
    EXPECT_EQ(log.find(me.secret), std::string::npos);
    EXPECT_EQ(log.find("Device "), std::string::npos);
    // Leaving out the first letter matches the header's name with a capital or a small "a".
    EXPECT_EQ(log.find("uthorization"), std::string::npos);
}

}  // namespace
}  // namespace server_test
