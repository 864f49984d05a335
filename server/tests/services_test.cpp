// Remote configuration, the IP echo, geolocation and the health check.
#include <signal.h>

#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "test_support.h"

namespace server_test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// The temporary stream is closed at the end of the statement, so the text is in the file before
// the caller signals the server. Opening it also cuts off the old content.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

TEST(RemoteConfiguration, ServesTheFileAndReloadsItOnSighup) {
    TempDir dir;
    const std::string file = dir.Path() + "/config.json";
    WriteFile(file, R"({"forceUpdate":false,"minVersion":12,"newCubeCooldown":2.5,
                        "otherGamesButton":true,"storeLink":"https://example.org/x"})");
    ServerProcess server({"--data-dir", dir.Path(), "--config", file});
    // Comparing parsed JSON leaves the file's spacing and key order out of the test.
    EXPECT_EQ(Send(server.Port(), "GET", "/config").Json(),
              json::parse(R"({"forceUpdate":false,"minVersion":12,"newCubeCooldown":2.5,
                              "otherGamesButton":true,"storeLink":"https://example.org/x"})"));

    // The signal is handled at some moment after it is sent, so this asks again every 10 ms, up to
    // 200 times, which is about 2 s plus the requests themselves.
    auto reloaded = [&](const json& expected) {
        for (int i = 0; i < 200; ++i) {
            if (Send(server.Port(), "GET", "/config").Json() == expected) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    };
    // The new file replaces the old values as a whole: the other four keys must be gone, not
    // merged with the new one.
    WriteFile(file, R"({"minVersion":13})");
    server.Signal(SIGHUP);
    EXPECT_TRUE(reloaded(json{{"minVersion", 13}}));

    // An array at the top, JSON that is cut off, and a nested object or list as a value. The
    // configuration has to be one flat object.
    for (const char* bad : {"[1]", "{\"minVersion\":", "{\"nested\":{\"a\":1}}", "{\"list\":[]}"}) {
        WriteFile(file, bad);
        server.Signal(SIGHUP);
        // A refused file changes nothing that could be polled for, so a fixed wait gives the
        // server time to act on the signal.
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(Send(server.Port(), "GET", "/config").Json(), (json{{"minVersion", 13}}))
            << "a refused file keeps the values held before: " << bad;
    }
    // The unchanged answers alone could also mean that no reload was tried. This message shows
    // that at least one file was read and refused.
    EXPECT_NE(server.Stderr().find("keeping the values held before"), std::string::npos);
}

TEST(RemoteConfiguration, NoFileServesAnEmptyObject) {
    TempDir dir;
    ServerProcess server({"--data-dir", dir.Path()});
    EXPECT_EQ(Send(server.Port(), "GET", "/config").body, "{}");
}

TEST(Geolocation, AnswersTheCountryOfAnAddress) {
    TempDir dir;
    ServerProcess server({"--data-dir", dir.Path()});
    const struct {
        const char* address;
        int status;
        const char* body;
    } cases[] = {
        {"8.8.8.8", 200, R"({"country_code":"US"})"},
        {"1.0.0.0", 200, R"({"country_code":"AU"})"},
        {"1.0.0.255", 200, R"({"country_code":"AU"})"},
        {"1.0.1.0", 200, "{}"},
        {"192.168.255.255", 200, R"({"country_code":"DE"})"},
        {"80.80.1.1", 200, "{}"},  // listed as unknown ("??")
        {"0.0.0.1", 200, "{}"},
        {"255.255.255.255", 200, "{}"},
        {"2001:db8::1", 200, R"({"country_code":"TR"})"},
        {"2a00:1450:4001::1", 200, R"({"country_code":"IE"})"},
        {"::ffff:8.8.8.8", 200, R"({"country_code":"US"})"},
        {"2001:db9::", 200, "{}"},
        {"not-an-address", 400, nullptr},
        {"1.2.3", 400, nullptr},
        {"1.2.3.4.5", 400, nullptr},
        {"fe80::1%25eth0", 400, nullptr},
        {"%3Cscript%3E", 400, nullptr},
    };
    for (const auto& c : cases) {
        const HttpAnswer a =
            Send(server.Port(), "GET", std::string("/geo/") + c.address + "/json/");
        EXPECT_EQ(a.status, c.status) << c.address;
        // A null body marks the refusals, where only the presence of an error is checked and not
        // its wording.
        if (c.body)
            EXPECT_EQ(a.Json(), json::parse(c.body)) << c.address;
        else
            EXPECT_TRUE(a.Json().contains("error")) << c.address;
    }
    // The closing slash is optional, but no format other than json is served.
    EXPECT_EQ(Send(server.Port(), "GET", "/geo/8.8.8.8/json").status, 200);
    EXPECT_EQ(Send(server.Port(), "GET", "/geo/8.8.8.8/xml/").status, 404);
}

TEST(Geolocation, ReadsTorsGeoipFiles) {
    TempDir dir;
    // This test reads Tor's own files from the machine, so they must be installed at these paths.
    ServerProcess server({"--data-dir", dir.Path(), "--geoip", "/usr/share/tor/geoip", "--geoip6",
                          "/usr/share/tor/geoip6"});
    EXPECT_EQ(Send(server.Port(), "GET", "/geo/8.8.8.8/json/").Json().value("country_code", ""),
              "US");
    EXPECT_EQ(Send(server.Port(), "GET", "/geo/2001:4860:4860::8888/json/")
                  .Json()
                  .value("country_code", ""),
              "US");
    EXPECT_EQ(Send(server.Port(), "GET", "/geo/127.0.0.1/json/").body, "{}");
}

TEST(IpEcho, AnswersThePeerAndTrustsAProxyOnlyWhenTold) {
    TempDir dir;
    ServerProcess direct({"--data-dir", dir.Path()});
    const std::map<std::string, std::string> forwarded{
        {"X-Forwarded-For", "198.51.100.7, 203.0.113.9"}};
    EXPECT_EQ(Send(direct.Port(), "GET", "/ip").body, "127.0.0.1");
    EXPECT_EQ(Send(direct.Port(), "GET", "/ip", "", forwarded).body, "127.0.0.1");

    TempDir dir2;
    // A second directory, because the first server is still running on its own.
    ServerProcess proxied({"--data-dir", dir2.Path(), "--trust-proxy"});
    EXPECT_EQ(Send(proxied.Port(), "GET", "/ip", "", forwarded).body, "203.0.113.9");
    // A forwarded value that is not an address is dropped, and the answer falls back to the peer
    // of the connection.
    EXPECT_EQ(Send(proxied.Port(), "GET", "/ip", "", {{"X-Forwarded-For", "<html>"}}).body,
              "127.0.0.1");
    const HttpAnswer a = Send(proxied.Port(), "GET", "/ip");
    EXPECT_EQ(a.headers.at("content-type"), "text/plain; charset=utf-8");
}

TEST(Health, AnswersOkAndUnknownPathsAnswer404) {
    TempDir dir;
    ServerProcess server({"--data-dir", dir.Path()});
    EXPECT_EQ(Send(server.Port(), "GET", "/healthz").body, "ok\n");
    const HttpAnswer missing = Send(server.Port(), "GET", "/nothing-here");
    EXPECT_EQ(missing.status, 404);
    EXPECT_TRUE(missing.Json().contains("error"));
    // A known path with the wrong method gives 405, unlike the 404 for an unknown path.
    EXPECT_EQ(Send(server.Port(), "POST", "/config").status, 405);
}

}  // namespace
}  // namespace server_test
