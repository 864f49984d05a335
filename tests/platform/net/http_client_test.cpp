// The HTTP client against the real server: outcomes, main-thread delivery, timeouts, TLS.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "live_server.h"
#include "platform/log/log.h"
#include "platform/net/http_client.h"
#include "support/temp_dir.h"

namespace platform::net {

// Stands in the enum's own namespace, outside the unnamed one, because GoogleTest finds PrintTo by
// argument-dependent lookup. Failed comparisons then show the outcome's name.
void PrintTo(HttpOutcome outcome, std::ostream* os) {
    *os << OutcomeName(outcome);
}

namespace {

using namespace std::chrono_literals;
using test_support::LiveServer;
using test_support::PumpUntil;

/// A port where nothing listens (bound, never listening: connections are refused).
struct ClosedPort {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;
    explicit ClosedPort(bool listening = false) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The zeroed sin_port asks the kernel for a free port, and getsockname below reads back
        // which one it chose.
        bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        if (listening) listen(fd, 8);  // accepts into the backlog, never answers
        socklen_t len = sizeof addr;
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    // Keeping fd open until here holds the port, so no other process can be given it while a test
    // counts on its silence.
    ~ClosedPort() { close(fd); }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
};

class Http : public ::testing::Test {
  protected:
    void SetUp() override { Log::SetEcho(false); }
    void TearDown() override { Log::SetEcho(true); }
    TempDir dir;
    // Declared after dir because members are built in order and destroyed in reverse: the
    // directory exists before the server gets its path, and the server is stopped before dir is
    // destroyed.
    LiveServer server{dir.File("store")};
};

TEST_F(Http, OutcomesAsTheGameNamesThem) {
    // The body limit of 8 bytes lets the 3-byte "ok\n" through and cuts off the geolocation
    // answer, which gives DataProcessingError although its status is 200.
    HttpClient client(HttpClient::Options{3000ms, 10000ms, 8, {}});
    ClosedPort closed;
    const struct {
        std::string url;
        HttpOutcome outcome;
        long status;
    } cases[] = {
        {server.Url() + "/healthz", HttpOutcome::Success, 200},
        {server.Url() + "/no-such-thing", HttpOutcome::ProtocolError, 404},
        {server.Url() + "/geo/bad/json/", HttpOutcome::ProtocolError, 400},
        {server.Url() + "/geo/8.8.8.8/json/", HttpOutcome::DataProcessingError, 200},  // > 8 bytes
        {closed.Url("/healthz"), HttpOutcome::ConnectionError, 0},
        {"ftp://127.0.0.1/x", HttpOutcome::ConnectionError, 0},
    };
    // All the requests are in flight together. The calls stand in the same order as the cases, so
    // index i pairs an answer with what is expected of it.
    std::vector<std::shared_ptr<HttpCall>> calls;
    for (const auto& c : cases) calls.push_back(client.Send({"GET", c.url, {}, {}}));
    ASSERT_TRUE(PumpUntil([&] {
        return std::all_of(calls.begin(), calls.end(), [](auto& c) { return c->Done(); });
    }));
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i]->Response().outcome, cases[i].outcome) << cases[i].url;
        EXPECT_EQ(calls[i]->Response().status, cases[i].status) << cases[i].url;
        // Each failure must also carry an error text, whether a server answered with an error
        // status or no connection was made.
        if (cases[i].outcome != HttpOutcome::Success) {
            EXPECT_FALSE(calls[i]->Response().error.empty()) << cases[i].url;
        }
    }
    EXPECT_EQ(calls[0]->Response().body, "ok\n");
    EXPECT_TRUE(calls[3]->Response().body.empty()) << "a body that was cut off is not handed on";
}

TEST_F(Http, AnswersArriveOnlyInPumpOnTheCallingThread) {
    HttpClient client;
    const auto mainThread = std::this_thread::get_id();
    std::thread::id ranOn;
    int runs = 0;
    // The callback writes to locals by reference. It runs inside PumpUntil below, while they are
    // still alive.
    auto call = client.Send({"GET", server.Url() + "/healthz", {}, {}}, [&](const HttpResponse&) {
        ranOn = std::this_thread::get_id(), ++runs;
    });
    std::this_thread::sleep_for(300ms);  // the answer is long back on the worker by now
    // Nothing has called Pump since Send, so neither the call's state nor the callback may show
    // the answer yet.
    EXPECT_FALSE(call->Done());
    EXPECT_EQ(runs, 0);
    ASSERT_TRUE(PumpUntil([&] { return call->Done(); }));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ranOn, mainThread);
}

TEST_F(Http, ServerThatNeverAnswersTimesOut) {
    HttpClient client(HttpClient::Options{3000ms, 300ms, 1 << 20, {}});
    // The kernel completes the connection from the listen backlog, so what runs out is the wait
    // for an answer, not the connecting. The 300 ms limit lies well inside the 5 s given to
    // PumpUntil.
    ClosedPort silent(true);
    auto call = client.Send({"GET", silent.Url("/healthz"), {}, {}});
    ASSERT_TRUE(PumpUntil([&] { return call->Done(); }, 5s));
    EXPECT_EQ(call->Response().outcome, HttpOutcome::ConnectionError);
}

TEST_F(Http, WritesCarryMethodHeadersBodyAndEtag) {
    HttpClient client;
    // Registering the device yields the secret that the Authorization header of the later requests
    // is built from, so this must finish first.
    auto reg = client.Send({"POST", server.Url() + "/register/dev", {}, {}});
    ASSERT_TRUE(PumpUntil([&] { return reg->Done(); }));
    const std::string secret = nlohmann::json::parse(reg->Response().body).at("secret");
    const std::vector<std::pair<std::string, std::string>> auth{
        {"Authorization", "Device dev:" + secret}};
    // Each step waits for the one before it, since the read, the delete and the last read depend
    // on what the server has stored by then.
    auto put = client.Send({"PUT", server.Url() + "/UsersV2/dev/score.json", auth, "41"});
    ASSERT_TRUE(PumpUntil([&] { return put->Done(); }));
    EXPECT_EQ(put->Response().outcome, HttpOutcome::Success);
    EXPECT_FALSE(put->Response().etag.empty());
    auto get = client.Send({"GET", server.Url() + "/UsersV2/dev/score.json", auth, {}});
    ASSERT_TRUE(PumpUntil([&] { return get->Done(); }));
    EXPECT_EQ(get->Response().body, "41");
    auto del = client.Send({"DELETE", server.Url() + "/UsersV2/dev/score.json", auth, {}});
    ASSERT_TRUE(PumpUntil([&] { return del->Done(); }));
    EXPECT_EQ(del->Response().outcome, HttpOutcome::Success);
    auto gone = client.Send({"GET", server.Url() + "/UsersV2/dev/score.json", auth, {}});
    ASSERT_TRUE(PumpUntil([&] { return gone->Done(); }));
    // Reading a deleted value gives the JSON text null as the body.
    EXPECT_EQ(gone->Response().body, "null");
}

TEST_F(Http, ReachabilityFollowsTheLastAnswerAndProbes) {
    HttpClient client;
    ClosedPort closed;
    // Before any answer the state is Unknown, and that does not count as reachable.
    EXPECT_EQ(client.Reach().Current(), Reachability::State::Unknown);
    EXPECT_FALSE(client.Reach().IsReachable());
    std::vector<Reachability::State> changes;
    client.Reach().OnChange([&](Reachability::State s) { changes.push_back(s); });

    // The refused connection moves the state from Unknown to NotReachable, which is the first
    // change reported.
    client.Reach().Probe(client, closed.Url("/healthz"));
    ASSERT_TRUE(PumpUntil([&] { return changes.size() == 1; }));
    EXPECT_EQ(client.Reach().Current(), Reachability::State::NotReachable);

    client.Reach().Probe(client, server.Url() + "/healthz");
    ASSERT_TRUE(PumpUntil([&] { return changes.size() == 2; }));
    EXPECT_TRUE(client.Reach().IsReachable());

    auto missing = client.Send({"GET", server.Url() + "/nothing", {}, {}});
    ASSERT_TRUE(PumpUntil([&] { return missing->Done(); }));
    EXPECT_TRUE(client.Reach().IsReachable()) << "an error status is still an answer";
    // The 404 left the state at Reachable, so the listener was not called a third time: it hears
    // of changes, not of every answer.
    EXPECT_EQ(changes, (std::vector<Reachability::State>{Reachability::State::NotReachable,
                                                         Reachability::State::Reachable}));
}

TEST(HttpTls, VerifiesTheServerCertificate) {
    Log::SetEcho(false);
    TempDir dir;
    const std::string cert = dir.File("cert.pem"), key = dir.File("key.pem");
    // The address goes into subjectAltName because that is where TLS clients look for an IP
    // address. The -nodes option leaves the key without a passphrase, so the server can load it
    // unattended.
    const std::string make =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1"
        " -addext subjectAltName=IP:127.0.0.1 -keyout " +
        key + " -out " + cert + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0) << "openssl could not make a test certificate";
    LiveServer server(dir.File("store"), 0, {"--cert", cert, "--key", key});
    // Url() builds an http address, so the https one is put together here from the port.
    const std::string url = "https://127.0.0.1:" + std::to_string(server.Port()) + "/healthz";

    // A self-signed certificate is its own issuer, so naming it in the options is enough for this
    // client to accept the server. The other client has default options and knows nothing of it.
    HttpClient trusting(HttpClient::Options{3000ms, 10000ms, 1 << 20, cert});
    HttpClient stranger;
    auto good = trusting.Send({"GET", url, {}, {}});
    auto refused = stranger.Send({"GET", url, {}, {}});
    // Plain HTTP sent to the TLS port. The check below asks only that this does not succeed, not
    // which failure it gives.
    auto plain = trusting.Send(
        {"GET", "http://127.0.0.1:" + std::to_string(server.Port()) + "/healthz", {}, {}});
    ASSERT_TRUE(PumpUntil([&] { return good->Done() && refused->Done() && plain->Done(); }));
    EXPECT_EQ(good->Response().outcome, HttpOutcome::Success);
    EXPECT_EQ(good->Response().body, "ok\n");
    EXPECT_EQ(refused->Response().outcome, HttpOutcome::ConnectionError)
        << "a certificate nobody vouches for is refused";
    EXPECT_NE(plain->Response().outcome, HttpOutcome::Success);
    Log::SetEcho(true);
}

}  // namespace
}  // namespace platform::net
