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
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is loaded.
    std::ofstream(shipped.File("services.json")) << R"({"service":"http://10.1.2.3:9000/"})";
    ServiceConfig c = LoadServiceConfig(data.File(""), shipped.File(""));
    // The trailing slash of the configured service is dropped, so paths can be joined to it
    // without doubling it.
    EXPECT_EQ(c.service, "http://10.1.2.3:9000");
    // The leaderboard and geolocation addresses end in a slash, so callers append the rest of the
    // path directly.
    EXPECT_EQ(c.leaderboard + "getUserRankV2/abc", "http://10.1.2.3:9000/getUserRankV2/abc");
    EXPECT_EQ(c.geolocation + "8.8.8.8/json/", "http://10.1.2.3:9000/geo/8.8.8.8/json/");
    EXPECT_EQ(c.ipEcho, "http://10.1.2.3:9000/ip");
    EXPECT_EQ(c.remoteConfig, "http://10.1.2.3:9000/config");

    std::ofstream(data.File("services.json")) << R"({"service":"https://play.example:443"})";
    EXPECT_EQ(LoadServiceConfig(data.File(""), shipped.File("")).service,
              "https://play.example:443");

    // In turn: not an object, a scheme that is not accepted, a value of the wrong type, and broken
    // JSON. Each overwrites the data directory's file, and the shipped file must win, not the
    // built-in default.
    for (const char* bad : {"[]", "{\"service\":\"ftp://x\"}", "{\"service\":5}", "{"}) {
        std::ofstream(data.File("services.json")) << bad;
        EXPECT_EQ(LoadServiceConfig(data.File(""), shipped.File("")).service,
                  "http://10.1.2.3:9000")
            << bad;
    }
    // With neither directory given, the built-in default is left.
    EXPECT_EQ(LoadServiceConfig("", "").service, kDefaultService);
    Log::SetEcho(true);
}

TEST(ServiceConfig, TheShippedFileNamesTheLocalServer) {
    EXPECT_EQ(LoadServiceConfig("", CUBE_DATA_DIR).service, "http://127.0.0.1:8790");
}

TEST(IpAddressText, OnlyAnAddressPasses) {
    for (const char* good : {"8.8.8.8", "127.0.0.1", "2001:db8::1", "::1", "::ffff:1.2.3.4"})
        EXPECT_TRUE(IsIpAddress(good)) << good;
    for (const char* bad : {"", "8.8.8", "8.8.8.8 ", " 8.8.8.8", "8.8.8.8\n", "256.1.1.1",
                            "<html><body>Log in to the Wi-Fi</body></html>", "8.8.8.8/json",
                            "fe80::1%eth0", "1.2.3.4:80", "../../etc"})
        EXPECT_FALSE(IsIpAddress(bad)) << bad;
}

}  // namespace
}  // namespace platform::net
