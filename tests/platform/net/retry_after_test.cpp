// A busy service's Retry-After: how it is read, and that nothing goes to that service before
// the pause it asked for is over while nothing made meanwhile is lost.
#include <mutex>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "live_server.h"
#include "platform/log/log.h"
#include "platform/net/database.h"
#include "platform/net/http_client.h"
#include "platform/net/retry_after.h"
#include "support/fake_web_service.h"
#include "support/temp_dir.h"

namespace platform::net {
namespace {

using namespace std::chrono_literals;
using test_support::LiveServer;
using test_support::PumpUntil;

// ParseRetryAfter gives a wait and a problem text, and one does not rule out the other: 601 is cut
// to 600 and still reports a problem, while 86401 reports one and gives no wait. Blanks and line
// ends around the digits are dropped, but a sign, a fraction, a unit or a date is refused.
TEST(RetryAfterHeader, SecondsAreTakenAndEverythingElseKeepsTheUsualPause) {
    const struct {
        const char* text;
        long long wait;
        bool problem;
    } cases[] = {
        {"", 0, false},
        {"0", 0, false},
        {"5", 5, false},
        {" 7\r\n", 7, false},
        {"600", 600, false},
        {"601", 600, true},    // longer than ten minutes: ten minutes
        {"86400", 600, true},  // a day
        {"86401", 0, true},    // more than a day is a fault
        {"99999999999999999999999999", 0, true},
        {"-5", 0, true},
        {"+5", 0, true},
        {"1.5", 0, true},
        {"5s", 0, true},
        {"soon", 0, true},
        {"Wed, 21 Oct 2026 07:28:00 GMT", 0, true},
    };
    for (const auto& c : cases) {
        const RetryAfter read = ParseRetryAfter(c.text);
        EXPECT_EQ(read.wait.count(), c.wait) << '"' << c.text << '"';
        EXPECT_EQ(!read.problem.empty(), c.problem) << '"' << c.text << '"' << read.problem;
    }
}

/// A clock the test moves by hand.
struct ManualClock {
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    std::function<std::chrono::steady_clock::time_point()> Fn() {
        // The function reads this object when it is called, so the clock must outlive the client
        // that holds it; BusyService declares clock before http, so it is destroyed after it.
        return [this] { return now; };
    }
};

// Empties the log before a test and gives http the manual clock, while PumpUntil keeps real time.
// A pause of 30 s therefore ends when the test moves clock, not when time passes.
class BusyService : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::TakeRecent();
    }
    void TearDown() override { Log::SetEcho(true); }

    /// Pumps as frames would for a while; true when nothing new reached service meanwhile.
    bool NothingSentFor(const FakeWebService& service, std::chrono::milliseconds span) {
        const size_t before = service.Paths().size();
        // The condition never holds, so this pumps for the whole span and its result means
        // nothing.
        PumpUntil([] { return false; }, span);
        return service.Paths().size() == before;
    }
    bool Logged(const std::string& text) {
        // Takes the lines out of the log, so a later call does not find what this one has passed
        // over.
        for (const auto& line : Log::TakeRecent())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    ManualClock clock;
    HttpClient http{HttpClient::Options{3000ms, 10000ms, 1 << 20, {}, clock.Fn()}};
};

// The service refuses its first request and answers the rest; HttpClient does not send the refused
// one again by itself, so /first is expected once.
TEST_F(BusyService, RequestsWaitForThePauseAndThenGoInOrder) {
    int answered = 0;
    FakeWebService busy([&](const std::string&) {
        return ++answered == 1 ? FakeWebService::Reply{429, "", "Retry-After: 30\r\n"}
                               : FakeWebService::Reply{200, "ok", ""};
    });
    FakeWebService other([](const std::string&) { return std::pair{200, std::string("ok")}; });

    auto refused = http.Send({"GET", busy.Url() + "/first", {}, {}});
    ASSERT_TRUE(PumpUntil([&] { return refused->Done(); }));
    EXPECT_EQ(refused->Response().status, 429);
    EXPECT_EQ(refused->Response().retryAfter, 30s);
    EXPECT_TRUE(Logged("asked for a pause of 30 s"));

    auto second = http.Send({"GET", busy.Url() + "/second", {}, {}});
    auto third = http.Send({"PUT", busy.Url() + "/third", {}, "3"});
    // Sent after the two held requests, yet it finishes first: the pause belongs to one service.
    auto elsewhere = http.Send({"GET", other.Url() + "/free", {}, {}});
    ASSERT_TRUE(PumpUntil([&] { return elsewhere->Done(); })) << "another service is not paused";
    EXPECT_TRUE(NothingSentFor(busy, 200ms));
    // 29 of the 30 s are over, so both requests still wait. The clock stood still until now, so
    // one more second lands exactly on the end of the pause.
    clock.now += 29s;
    EXPECT_TRUE(NothingSentFor(busy, 100ms));
    EXPECT_FALSE(second->Done());

    clock.now += 1s;
    ASSERT_TRUE(PumpUntil([&] { return second->Done() && third->Done(); }));
    EXPECT_EQ(second->Response().outcome, HttpOutcome::Success);
    EXPECT_EQ(third->Response().outcome, HttpOutcome::Success);
    EXPECT_EQ(busy.Paths(), (std::vector<std::string>{"/first", "/second", "/third"}));
}

TEST_F(BusyService, AnUnusableHeaderIsLoggedAndPausesNothing) {
    const struct {
        int status;
        const char* header;
        const char* logged;  // empty: nothing to say
    } cases[] = {
        {429, "Wed, 21 Oct 2026 07:28:00 GMT", "is a date"},
        {503, "-1", "is negative"},
        {429, "ten", "is not a whole number"},
        {429, "99999999999", "too large"},
        {200, "30", ""},  // only a refusal asks for a pause
        {404, "30", ""},
    };
    for (const auto& c : cases) {
        FakeWebService service([&](const std::string& path) {
            if (path == "/again") return FakeWebService::Reply{200, "ok", ""};
            return FakeWebService::Reply{c.status, "",
                                         std::string("Retry-After: ") + c.header + "\r\n"};
        });
        auto first = http.Send({"GET", service.Url() + "/first", {}, {}});
        ASSERT_TRUE(PumpUntil([&] { return first->Done(); }));
        EXPECT_EQ(first->Response().retryAfter, 0s) << c.header;
        if (*c.logged) {
            EXPECT_TRUE(Logged(c.logged)) << c.header;
        } else {
            EXPECT_FALSE(Logged("Retry-After")) << c.status;
        }
        // The manual clock stands still in this test, so a pause set from a bad header would never
        // end and this request would run into the 2 s limit.
        auto again = http.Send({"GET", service.Url() + "/again", {}, {}});
        EXPECT_TRUE(PumpUntil([&] { return again->Done(); }, 2s)) << c.header;
    }
}

TEST_F(BusyService, DatabaseWritesHeldBackArriveAfterThePause) {
    std::mutex mutex;
    std::vector<std::string> puts;
    bool refusedOnce = false;
    FakeWebService service([&](const std::string& path) {
        // Registration is answered apart from the writes, so puts holds the paths of writes alone
        // and the one refusal falls on the first write.
        if (path.rfind("/register/", 0) == 0)
            return FakeWebService::Reply{201, R"({"userId":"device-1"})", ""};
        std::lock_guard lock(mutex);
        puts.push_back(path);
        if (!refusedOnce) {
            refusedOnce = true;
            return FakeWebService::Reply{429, R"({"error":"slow down"})", "Retry-After: 20\r\n"};
        }
        return FakeWebService::Reply{200, "null", ""};
    });
    TempDir dir;
    DatabaseClient client(http, {service.Url(), dir.File(""), "device-1", 10ms, 40ms});
    const auto node = client.Root().Child("UsersV2/device-1");
    node.Child("score").SetInt64(10);
    // The second write waits for the refusal to be logged, so it is made inside the pause.
    ASSERT_TRUE(PumpUntil([&] { return Logged("asked for a pause of 20 s"); }));
    node.Child("name").SetString("Ada");
    // The client's own retries (every 40 ms at most) are held back with everything else.
    EXPECT_TRUE(NothingSentFor(service, 300ms));
    // The refused score still counts as pending beside the new name; 300 ms would have been room
    // for seven retries at 40 ms.
    EXPECT_EQ(client.PendingWrites(), 2u);

    clock.now += 20s;
    ASSERT_TRUE(PumpUntil([&] { return client.PendingWrites() == 0; }));
    std::lock_guard lock(mutex);
    // score is there twice, once refused and once sent again, and it still goes ahead of name,
    // which was written later.
    EXPECT_EQ(puts, (std::vector<std::string>{"/UsersV2/device-1/score.json",
                                              "/UsersV2/device-1/score.json",
                                              "/UsersV2/device-1/name.json"}));
}

// The real service's write limit: one 429, then the writes go when its bucket has refilled,
// instead of a refusal for every retry of the client's own short pause.
TEST_F(BusyService, TheRealServicesRateLimitIsWaitedOut) {
    TempDir dir;
    // These options follow LiveServer's own --write-rate 0, so the test depends on the later value
    // taking effect.
    LiveServer server(dir.File("store"), 0, {"--write-rate", "1", "--write-burst", "2"});
    // The pause has to pass in real time here, so the fixture's client, whose clock nothing moves,
    // would not do.
    HttpClient realTime;
    DatabaseClient client(realTime, {server.Url(), dir.File(""), "device-1", 20ms, 40ms});
    const auto node = client.Root().Child("UsersV2/device-1");
    // The burst of two covers two writes, so a third made right after them should be refused at
    // first.
    for (int s = 1; s <= 3; ++s) {
        node.Child("score").SetInt64(s);
        ASSERT_TRUE(PumpUntil([&] { return client.PendingWrites() == 0; }, 5s)) << s;
    }
    int refusals = 0;
    for (const auto& line : Log::TakeRecent())
        refusals += line.find("A database write waits for the service") != std::string::npos;
    // At least one refusal shows that the limit was reached; retries at the client's own 20 to 40
    // ms would soon log more than two.
    EXPECT_GE(refusals, 1);
    EXPECT_LE(refusals, 2) << "a retry went before the service's pause was over";
    auto read = client.Root().Child("UsersV2/device-1/score").GetValue();
    ASSERT_TRUE(PumpUntil([&] { return read->IsCompleted(); }));
    EXPECT_EQ(read->Result().Value(), 3);
}

}  // namespace
}  // namespace platform::net
