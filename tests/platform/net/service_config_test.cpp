// Where the game finds its service, and which IP echo answers may go into an address.
#include <fstream>

#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "platform/net/service_config.h"
#include "platform/net/url_text.h"
#include "support/temp_dir.h"

namespace platform::net {
namespace {

TEST(ServiceConfig, DataDirectoryOverridesTheShippedFileAndBadFilesFallBack) {
    Log::SetEcho(false);
    TempDir shipped, data;
    std::ofstream(shipped.File("services.json")) << R"({"service":"https://10.1.2.3:9000/"})";
    // Nothing is in the data directory yet, so the shipped file decides. The slash at the end of
    // its address is dropped and the endpoints are built from the rest, with leaderboard and
    // geolocation ending in a slash so that a path can be appended directly.
    ServiceConfig c = LoadServiceConfig(data.File(""), shipped.File(""));
    EXPECT_EQ(c.service, "https://10.1.2.3:9000");
    EXPECT_EQ(c.leaderboard + "getUserRankV2/abc", "https://10.1.2.3:9000/getUserRankV2/abc");
    EXPECT_EQ(c.geolocation + "8.8.8.8/json/", "https://10.1.2.3:9000/geo/8.8.8.8/json/");
    EXPECT_EQ(c.ipEcho, "https://10.1.2.3:9000/ip");
    EXPECT_EQ(c.remoteConfig, "https://10.1.2.3:9000/config");

    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before it is loaded.
    std::ofstream(data.File("services.json")) << R"({"service":"https://play.example:443"})";
    EXPECT_EQ(LoadServiceConfig(data.File(""), shipped.File("")).service,
              "https://play.example:443");

    // An array, a foreign scheme, a number and cut-off JSON: each leaves the shipped address in
    // force.
    for (const char* bad : {"[]", "{\"service\":\"ftp://x\"}", "{\"service\":5}", "{"}) {
        std::ofstream(data.File("services.json")) << bad;
        EXPECT_EQ(LoadServiceConfig(data.File(""), shipped.File("")).service,
                  "https://10.1.2.3:9000")
            << bad;
    }
    Log::SetEcho(true);
}

// The device secret goes with every request: plain HTTP only where it never leaves the machine.
TEST(ServiceConfig, PlainHttpIsTakenOnlyForALoopbackAddress) {
    Log::SetEcho(false);
    TempDir data;
    struct Case {
        const char* service;
        bool taken;
    };
    for (const Case c :
         {Case{"http://127.0.0.1:8790", true}, Case{"http://127.3.4.5", true},
          Case{"http://localhost:8790/", true}, Case{"http://[::1]:8790", true},
          Case{"https://play.example", true}, Case{"http://10.1.2.3:9000", false},
          Case{"http://play.example", false}, Case{"http://127.0.0.1.example", false},
          Case{"http://[::2]:80", false}, Case{"http://localhost.evil", false}}) {
        std::ofstream(data.File("services.json")) << R"({"service":")" << c.service << R"("})";
        Log::TakeRecent();
        const std::string got = LoadServiceConfig(data.File(""), "").service;
        // A refused address falls back to kDefaultService, so any other result means it was taken;
        // the first case is let through by its own text.
        EXPECT_EQ(got != kDefaultService || std::string(c.service) == "http://127.0.0.1:8790",
                  c.taken)
            << c.service;
        if (!c.taken) {
            bool logged = false;
            for (const auto& line : Log::TakeRecent())
                logged |= line.find("only https:// is used there") != std::string::npos;
            EXPECT_TRUE(logged) << c.service;
        }
    }
    EXPECT_EQ(LoadServiceConfig("", "").service, kDefaultService);
    Log::SetEcho(true);
}

TEST(ServiceConfig, TheShippedFileNamesTheLocalServer) {
    EXPECT_EQ(LoadServiceConfig("", CUBE_DATA_DIR).service, "http://127.0.0.1:8790");
}

TEST(IpAddressText, OnlyAnAddressPasses) {
    for (const char* good : {"8.8.8.8", "127.0.0.1", "2001:db8::1", "::1", "::ffff:1.2.3.4"})
        EXPECT_TRUE(IsIpAddress(good)) << good;
    // The whole text must be an address, so a correct one followed by a space, a line end, a port,
    // a path or a zone such as %eth0 fails too.
    for (const char* bad : {"", "8.8.8", "8.8.8.8 ", " 8.8.8.8", "8.8.8.8\n", "256.1.1.1",
                            "<html><body>Log in to the Wi-Fi</body></html>", "8.8.8.8/json",
                            "fe80::1%eth0", "1.2.3.4:80", "../../etc"})
        EXPECT_FALSE(IsIpAddress(bad)) << bad;
}

}  // namespace
}  // namespace platform::net
