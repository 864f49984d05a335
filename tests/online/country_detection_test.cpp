// The first start's country against the real server, whose geolocation reads the ranges a
// test writes: the address the game has on 127.0.0.1 is made to lie in one country. A small
// fake stands in where the real service cannot misbehave as the test needs.
#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "online/flag_decider.h"
#include "online/flag_sprites.h"
#include "online_fixture.h"
#include "support/fake_web_service.h"

namespace {

// Every IPv4 address from 127.0.0.0 to 127.255.255.255, as Tor's geoip file writes a range.
std::vector<std::string> LoopbackIn(const TempDir& dir, const std::string& country) {
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before a server is started on it. The bounds are addresses as single numbers: 127 × 2^24 =
    // 2130706432 and 128 × 2^24 - 1 = 2147483647.
    std::ofstream(dir.File("geoip")) << "2130706432,2147483647," << country << "\n";
    std::ofstream(dir.File("geoip6")) << "";
    return {"--geoip", dir.File("geoip"), "--geoip6", dir.File("geoip6")};
}

// Runs the first start's country detection against a live local server. A test calls ServeCountry
// first, then Start, then waits with Detected and Loaded before it looks at preferences, record or
// log. Where a fake is needed, only single addresses in the decider's config are redirected to it
// after Start; the player's record stays on the real server.
class CountryDetection : public OnlineSceneFixture {
  protected:
    /// A server whose geolocation places the loopback address in `country` ("" for none).
    void ServeCountry(const std::string& country) {
        // The new server is running before the assignment destroys the previous one. For an
        // unknown country the options name files that nothing here writes, so no range can match
        // the address.
        geo = std::make_unique<platform::test_support::LiveServer>(
            geoDir.File("store-" + country), 0,
            country.empty() ? std::vector<std::string>{"--geoip", geoDir.File("none"), "--geoip6",
                                                       geoDir.File("none")}
                            : LoopbackIn(geoDir, country));
        // The game has to know the address before Start, since a start begins its requests by
        // itself.
        PointAt(geo->Url());
    }
    FlagDecider& decider() const { return *FlagDecider::Instance; }
    /// The record's flag; -1 while there is no record.
    int NodeFlag() {
        const nlohmann::json node = Node();
        // The type is tested first because value() throws on anything but an object. An object
        // without a flag also gives -1.
        return node.is_object() ? node.value("flag", -1) : -1;
    }
    bool Detected() {
        // Both halves are needed: the stored key shows that a result was written, and Detecting
        // that no request is still open.
        return FramesUntil(
            [&] { return prefs().HasKey("Country_Code") && !decider().Detecting(); });
    }
    bool LogHas(const std::string& line) {
        // Lines taken from the log are kept in the member, so a later question can still find what
        // an earlier one fetched. The match is on the whole line, not a part of it.
        for (const std::string& l : platform::Log::TakeRecent()) log.push_back(l);
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    // Declared before the server, so it is destroyed after it: the server's store and range files
    // outlive the process that uses them.
    TempDir geoDir;
    std::unique_ptr<platform::test_support::LiveServer> geo;
    std::vector<std::string> log;
};

struct CountryCase {
    const char* served;  // the country the geolocation answers; "" for an unknown address
    int flag;
    const char* code;
};

TEST_F(CountryDetection, TheGeolocationsCountryBecomesTheFlagAndReachesTheRecord) {
    // Germany is never served, so a result of 58 and DE can only have come from the region. That
    // is the third case, where the geolocation knows no country.
    systemLocale = "de_DE.UTF-8";
    for (const CountryCase c :
         {CountryCase{"TR", 169, "TR"}, CountryCase{"HK", 183, "HK"}, CountryCase{"", 58, "DE"}}) {
        SCOPED_TRACE(c.served);
        // Every round must be a first start: a stored flag would stop the detection, and an old
        // record would bring its own flag. The save directory goes with remove_all and has to be
        // made again.
        std::filesystem::remove(dir.File("prefs.sqlite"));
        std::filesystem::remove_all(saveDir);
        std::filesystem::create_directories(saveDir);
        ServeCountry(c.served);
        Start();
        ASSERT_TRUE(Detected());
        ASSERT_TRUE(Loaded());
        EXPECT_EQ(prefs().GetInt("PLAYER_FLAG", -1), c.flag);
        // For Hong Kong the code matters more than the flag, as 183 is also the default and would
        // be there with no detection at all.
        EXPECT_EQ(prefs().GetString("Country_Code"), c.code);
        EXPECT_EQ(decider().ImageOf(decider().FlagNumber).sprite, FlagSprite(c.flag));
        EXPECT_TRUE(LogHas("127.0.0.1")) << "the address the echo gave";
        EXPECT_TRUE(LogHas("uri: " + geo->Url() + "/geo/127.0.0.1/json/"));
        EXPECT_TRUE(LogHas("Flag Number: " + std::to_string(c.flag)));
        // The upload finishes some frames after the detection, so the record is polled rather than
        // read once.
        EXPECT_TRUE(FramesUntil([&] { return NodeFlag() == c.flag; }))
            << "the record holds " << Node().dump();
        log.clear();
    }
}

// The record is created (with the default flag) while the geolocation is still on its way.
TEST_F(CountryDetection, ACountryFoundAfterTheRecordWasCreatedIsUploadedAndSurvivesTheNextStart) {
    ServeCountry("TR");
    FakeWebService slowGeo([](const std::string&) {
        return std::pair{200, R"({"country_code": "TR", "city": "Izmir"})"};
    });
    // Held before the start, so that the answer cannot slip in before the record exists.
    slowGeo.Hold();
    Start();
    // Set after Start, which creates the decider, and before any frame runs the request. The
    // address echo still comes from the real server.
    decider().config.geolocation = slowGeo.Url() + "/geo/";
    // Waits for both sides of the race: the record has been created, and the geolocation request
    // has arrived and is being held.
    ASSERT_TRUE(FramesUntil([&] { return online().HasRecord() && !slowGeo.Paths().empty(); }));
    EXPECT_EQ(NodeFlag(), 183) << "created before the country was known";
    slowGeo.Release();
    ASSERT_TRUE(Detected());
    EXPECT_TRUE(FramesUntil([&] { return NodeFlag() == 169; }))
        << "the record holds " << Node().dump();

    // Preferences are kept this time, so it is a second start of the same player.
    Start();  // the next start reads the record back
    ASSERT_TRUE(Loaded());
    EXPECT_TRUE(FramesUntil([&] { return NodeFlag() == 169; }));
    // Extra frames give a late write from the record or a new detection time to show itself.
    Frames(10);
    EXPECT_EQ(prefs().GetInt("PLAYER_FLAG", -1), 169);
    EXPECT_FALSE(decider().Detecting());
}

// A device whose upload never arrived (the record still says 183) keeps its own country.
TEST_F(CountryDetection, ARecordsDefaultFlagNeverHidesTheCountryThisDeviceKnows) {
    ServeCountry("TR");
    Start();
    ASSERT_TRUE(Detected());
    ASSERT_TRUE(Loaded());
    ASSERT_TRUE(FramesUntil([&] { return NodeFlag() == 169; }));
    // Puts the record back to the default while the preferences still hold 169, as if the first
    // upload had been lost. The next start then has to choose between the two and send 169 again.
    online().SetFlag(183);
    ASSERT_EQ(NodeFlag(), 183);
    Start();
    ASSERT_TRUE(Loaded());
    EXPECT_TRUE(FramesUntil([&] { return NodeFlag() == 169; }));
    EXPECT_EQ(prefs().GetInt("PLAYER_FLAG", -1), 169);
}

// What the echo answers, and whether the geolocation should be asked afterwards.
struct EchoCase {
    const char* answer;
    bool asksGeolocation;
};

TEST_F(CountryDetection, OnlyAnAddressFromTheEchoReachesTheGeolocation) {
    systemLocale = "de_DE.UTF-8";
    // The second answer begins with a real address, but its rest would lead the request to another
    // path, so the answer is judged as a whole. The last one shows that blanks and line ends
    // around an address are trimmed, not refused.
    const EchoCase cases[] = {
        {"<html><head><title>Hotel Wi-Fi</title></head><body>Sign in</body></html>", false},
        {"203.0.113.9/json/../../UsersV2", false},
        {"", false},
        {" 203.0.113.9\r\n", true},
    };
    for (const EchoCase& c : cases) {
        SCOPED_TRACE(c.answer);
        std::filesystem::remove(dir.File("prefs.sqlite"));
        ServeCountry("TR");
        FakeWebService fake([&c](const std::string& path) {
            if (path == "/ip") return std::pair{200, std::string(c.answer)};
            // Any other path gives Turkey, so a request that should not have been made would show
            // in the flag, 169 instead of 58, as well as in the list of paths.
            return std::pair{200, std::string(R"({"country_code": "TR"})")};
        });
        Start();
        decider().config.ipEcho = fake.Url() + "/ip";
        decider().config.geolocation = fake.Url() + "/geo/";
        ASSERT_TRUE(Detected());
        const std::vector<std::string> paths = fake.Paths();
        if (c.asksGeolocation) {
            // The whole list is compared: one request each, in this order, with the trimmed
            // address in the path.
            EXPECT_EQ(paths, (std::vector<std::string>{"/ip", "/geo/203.0.113.9/json/"}));
            EXPECT_EQ(prefs().GetInt("PLAYER_FLAG", -1), 169);
        } else {
            EXPECT_EQ(paths, std::vector<std::string>{"/ip"});
            EXPECT_EQ(prefs().GetInt("PLAYER_FLAG", -1), 58) << "the region decides";
            EXPECT_EQ(prefs().GetString("Country_Code"), "DE");
            EXPECT_TRUE(LogHas("IP echo answered no address; the region decides"));
        }
        log.clear();
    }
}

TEST_F(CountryDetection, FailedRequestsLeaveItToTheRegion) {
    systemLocale = "de_DE.UTF-8";
    ServeCountry("TR");
    // The echo works, but no other path gives a usable country: the address's own path fails with
    // status 500, and the rest answer with a number where a text belongs.
    FakeWebService broken([](const std::string& path) {
        if (path == "/ip") return std::pair{200, std::string("127.0.0.1")};
        if (path.find("/geo/127.0.0.1/") == 0) return std::pair{500, std::string("oops")};
        return std::pair{200, std::string("{\"country_code\": 7}")};
    });
    Start();
    decider().config.ipEcho = broken.Url() + "/ip";
    decider().config.geolocation = broken.Url() + "/geo/";
    ASSERT_TRUE(Detected());
    EXPECT_EQ(prefs().GetInt("PLAYER_FLAG", -1), 58);
    EXPECT_EQ(prefs().GetString("Country_Code"), "DE");
}

TEST_F(CountryDetection, ChoosingAFlagUploadsIt) {
    ServeCountry("TR");
    Start();
    // Detection and record are finished before the choice, so that neither can write its flag over
    // the chosen one halfway through.
    ASSERT_TRUE(Detected());
    ASSERT_TRUE(Loaded());
    decider().OpeningFunction();
    // Leaves Japan as the first entry still active, which the search below relies on and the
    // assert on its name confirms.
    decider().OnInputValueChanged("japan");
    const auto shown = std::find_if(decider().CountryObjs.begin(), decider().CountryObjs.end(),
                                    [](const auto& info) { return info->entry->ActiveSelf(); });
    ASSERT_NE(shown, decider().CountryObjs.end());
    ASSERT_EQ((*shown)->CountryName, "Japan");
    (*shown)->entry->onClick();
    EXPECT_EQ(prefs().GetInt("PLAYER_FLAG", -1), 77);
    EXPECT_TRUE(FramesUntil([&] { return NodeFlag() == 77; }));
}

}  // namespace
