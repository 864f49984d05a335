// cube-toss-server: the game's online service (realtime record tree, leaderboard, remote
// configuration, IP echo and geolocation). See server/README.md.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "geoip.h"
#include "http_server.h"
#include "rate_limit.h"
#include "redis_store.h"
#include "remote_config.h"
#include "replay_verifier.h"
#include "router.h"
#include "server_log.h"
#include "sqlite_store.h"
#include "verified_score.h"

namespace {

// Printed to standard output by --help and to standard error by Fail. The defaults in it are plain
// text, so changing one in Settings, ServerOptions or VerifierOptions means changing it here too.
constexpr const char* kUsage = R"(usage: cube-toss-server [options]
  --host ADDRESS          address to listen on (default 127.0.0.1)
  --port N                port (default 8790; 0 picks a free one)
  --data-dir DIR          where the SQLite store lives (default ./server-data)
  --sync full|normal      SQLite: full (default) puts every acknowledged write on disk
  --redis HOST:PORT       keep records and ranks in Redis instead of SQLite
  --config FILE           remote configuration: a flat JSON object, reloaded on SIGHUP
  --geoip FILE            IPv4 ranges (default /usr/share/tor/geoip)
  --geoip6 FILE           IPv6 ranges (default /usr/share/tor/geoip6)
  --cert FILE --key FILE  serve HTTPS with this certificate chain and private key (PEM)
  --trust-proxy           /ip answers the last X-Forwarded-For address
  --threads N             request threads (default 8)
  --max-connections N     connections served at once (default 1024)
  --max-connections-per-address N
                          connections one client address may hold (default 64; not applied
                          with --trust-proxy, where every connection comes from the proxy)
  --max-body BYTES        largest request body (default 16384)
  --read-timeout-ms N     a whole request must arrive within this (default 10000)
  --write-rate N          writes a second per client address (default 20; 0 = no limit;
                          a fraction for fewer, 0.25: one every 4 s)
  --write-burst N         burst of writes per address (default 60)
  --read-rate N           record and leaderboard reads a second per address (default 50; 0 = no limit)
  --read-burst N          burst of reads per address (default 200)
  --redis-timeout-ms N    longest wait for one Redis call (default 300); past it the request
                          answers 503 and Redis is given a second before it is tried again
  --no-access-log         do not log one line per request
  --verifiers FILE        verify uploaded replays with the game builds FILE names
                          ({"1.0": "/path/to/cube-toss", ...}): only what a replay proves
                          ranks; the queue lives in DATA-DIR/replays
  --verify-workers N      verifier processes at once (default 2)
  --verify-cpu-seconds N  CPU limit of one verification (default 60)
  --verify-memory-mb N    address-space limit of a verifier (default 1024; 0 = none)
  --verify-timeout-s N    wall-clock limit of one verification (default 120)
  --max-replay BYTES      largest replay upload (default 4194304)
  --version               print the version and exit
)";

// What the command line settles, filled by Parse and constant from then on. An empty redis selects
// SQLite, and an empty verifiers leaves replay verification off. main copies http and verify
// before completing them.
struct Settings {
    server::ServerOptions http;
    std::string dataDir = "server-data";
    server::SyncMode sync = server::SyncMode::Full;
    std::string redis;
    std::string config;
    std::string geoip = "/usr/share/tor/geoip";
    std::string geoip6 = "/usr/share/tor/geoip6";
    bool trustProxy = false;
    // Tokens a second and bucket size for RateLimiter: an emptied bucket of 60 is full again after
    // 60 / 20 = 3 s, and one of 200 at 50 a second after 4 s.
    double writeRate = 20, writeBurst = 60;
    double readRate = 50, readBurst = 200;
    int redisTimeoutMs = 300;
    std::string verifiers;  ///< build → verifier program; set: only replays rank
    server::VerifierOptions verify;
};

// Ends the process with status 2, where an exception caught in main gives 1. std::exit skips the
// destructors of local objects and the catch in main, so it belongs to startup, before the server
// runs.
[[noreturn]] void Fail(const std::string& text) {
    std::fprintf(stderr, "cube-toss-server: %s\n%s", text.c_str(), kUsage);
    std::exit(2);
}

// Reads a whole decimal number of zero or more. strtol stops at the first character it cannot use,
// so end must have reached the terminator: "80" passes, while "80x", "-1" and the empty string end
// in Fail.
long Number(const std::string& option, const char* text) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < 0) Fail(option + " needs a number");
    return v;
}

/// A rate a second, which may be a fraction (0.25: one every 4 s).
double Rate(const std::string& option, const char* text) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // Written as !(v >= 0) because strtod accepts "nan", for which that comparison is false; the
    // upper bound turns away "inf".
    if (!*text || *end || !(v >= 0) || v > 1e9) Fail(option + " needs a number");
    return v;
}

// Reads the options from left to right, so a repeated option keeps its last value. Checks that
// involve two options wait until the loop is over, which makes their order on the command line
// irrelevant.
Settings Parse(int argc, char** argv) {
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves i onto it, so that the loop's own ++i then reaches the
        // next option. Call it once per option: a second call would swallow the option that
        // follows.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) Fail(a + " needs a value");
            return argv[++i];
        };
        if (a == "--host")
            s.http.host = value();
        else if (a == "--port")
            s.http.port = static_cast<uint16_t>(Number(a, value()));
        else if (a == "--data-dir")
            s.dataDir = value();
        else if (a == "--sync") {
            const std::string v = value();
            if (v != "full" && v != "normal") Fail("--sync is full or normal");
            s.sync = v == "full" ? server::SyncMode::Full : server::SyncMode::Normal;
        } else if (a == "--redis")
            s.redis = value();
        else if (a == "--config")
            s.config = value();
        else if (a == "--geoip")
            s.geoip = value();
        else if (a == "--geoip6")
            s.geoip6 = value();
        else if (a == "--cert")
            s.http.certFile = value();
        else if (a == "--key")
            s.http.keyFile = value();
        else if (a == "--trust-proxy")
            s.trustProxy = true;
        else if (a == "--threads")
            s.http.threads = std::max(1L, Number(a, value()));
        else if (a == "--max-connections")
            s.http.maxConnections = Number(a, value());
        else if (a == "--max-connections-per-address")
            s.http.maxConnectionsPerAddress = Number(a, value());
        else if (a == "--read-rate")
            s.readRate = Rate(a, value());
        else if (a == "--read-burst")
            s.readBurst = Number(a, value());
        else if (a == "--redis-timeout-ms")
            s.redisTimeoutMs = std::max(1L, Number(a, value()));
        else if (a == "--max-body")
            s.http.maxBodyBytes = Number(a, value());
        else if (a == "--read-timeout-ms")
            s.http.readTimeout = std::chrono::milliseconds(Number(a, value()));
        else if (a == "--write-rate")
            s.writeRate = Rate(a, value());
        else if (a == "--write-burst")
            s.writeBurst = Number(a, value());
        else if (a == "--verifiers")
            s.verifiers = value();
        else if (a == "--verify-workers")
            s.verify.workers = static_cast<int>(std::max(1L, Number(a, value())));
        else if (a == "--verify-cpu-seconds")
            s.verify.cpuSeconds = static_cast<int>(std::max(1L, Number(a, value())));
        else if (a == "--verify-memory-mb")
            s.verify.memoryMb = Number(a, value());
        else if (a == "--verify-timeout-s")
            s.verify.wallSeconds = static_cast<int>(std::max(1L, Number(a, value())));
        else if (a == "--max-replay")
            s.verify.maxReplayBytes = Number(a, value());
        else if (a == "--no-access-log")
            s.http.accessLog = false;
        else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (a == "--version") {
            std::printf("cube-toss-server %s\n", CUBE_VERSION);
            std::exit(0);
        } else
            Fail("unknown option " + a);
    }
    if (s.http.certFile.empty() != s.http.keyFile.empty()) Fail("--cert and --key go together");
    // Zero lifts the cap, even one given explicitly. Behind a proxy all clients share its peer
    // address, so a cap of 64 would hold for all of them together.
    if (s.trustProxy) s.http.maxConnectionsPerAddress = 0;
    return s;
}

std::unique_ptr<server::Store> OpenStore(const Settings& s) {
    if (!s.redis.empty()) {
        // The last colon divides host from port, so a host may contain colons itself: "::1:6379"
        // gives "::1" and 6379. A missing port leaves an empty string, which Number refuses.
        const size_t colon = s.redis.rfind(':');
        if (colon == std::string::npos) Fail("--redis needs HOST:PORT");
        const int port = static_cast<int>(Number("--redis", s.redis.c_str() + colon + 1));
        return std::make_unique<server::RedisStore>(s.redis.substr(0, colon), port,
                                                    std::chrono::milliseconds(s.redisTimeoutMs));
    }
    // SQLite creates a missing database file but not the directory around it. A directory that
    // already exists is no error.
    std::filesystem::create_directories(s.dataDir);
    return std::make_unique<server::SqliteStore>(s.dataDir + "/records.sqlite", s.sync);
}

// Wall-clock milliseconds since the Unix epoch, given to the router as a function pointer. Unlike
// a steady clock it keeps its meaning across restarts, but it can jump when the system time is
// set.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
    const Settings settings = Parse(argc, argv);
    try {
        // which score ranks is settled before the store builds its ranking
        std::optional<server::VerifierOptions> verify;
        if (!settings.verifiers.empty()) {
            std::string error;
            // The limits come from the options; the build list and the directory are filled in
            // here. verify holds a value only when a verifier file was named, and the code below
            // tests for that.
            verify = settings.verify;
            verify->builds = server::LoadVerifierBuilds(settings.verifiers, error);
            if (!error.empty()) Fail(error);
            verify->dir = settings.dataDir + "/replays";
            server::SetRankingNeedsReplays(true);
        }
        auto store = OpenStore(settings);
        std::unique_ptr<server::ReplayVerifier> replays;
        // Built from the store, so declared after it: locals are destroyed in reverse order, and
        // the store outlives the verifier. Without --verifiers it stays null, and the router is
        // given a null pointer.
        if (verify) replays = std::make_unique<server::ReplayVerifier>(*verify, *store);
        server::RemoteConfig config(settings.config);
        const server::GeoIp geo(settings.geoip, settings.geoip6);
        server::RateLimiter writeLimit(settings.writeRate, settings.writeBurst);
        server::RateLimiter readLimit(settings.readRate, settings.readBurst);
        const server::Router router({*store, config, geo, writeLimit, readLimit,
                                     settings.trustProxy, &NowMs, replays.get()});
        server::ServerOptions httpOptions = settings.http;
        // Without a verifier the limit keeps its configured 0, which holds uploads to the ordinary
        // body size.
        if (replays) httpOptions.maxReplayBytes = verify->maxReplayBytes;
        // The callback holds config by reference, so config must outlive http. Being declared
        // last, the server is destroyed first, before the objects its router was given. The
        // constructor binds the port, so a port already taken throws here, before the address is
        // announced.
        server::HttpServer http(httpOptions, router, [&config] { config.Reload(); });
        const char* scheme = settings.http.certFile.empty() ? "http" : "https";
        // The port is asked of the server because a configured 0 becomes a real number only on
        // binding.
        std::printf("listening on %s://%s:%u (%s store, %zu address ranges)\n", scheme,
                    settings.http.host.c_str(), http.Port(),
                    settings.redis.empty() ? "sqlite" : "redis", geo.RangeCount());
        if (replays)
            server::LogLine("replays", "ranking verified scores only; builds verified: " +
                                           std::to_string(verify->builds.size()));
        // Standard output to a pipe or file is fully buffered, and Run returns only after the
        // drain; unflushed, the line could stay hidden while the server runs.
        std::fflush(stdout);
        http.Run();
        server::LogLine("http", "stopped");
    } catch (const std::exception& e) {
        server::LogLine("cube-toss-server", e.what());
        return 1;
    }
    return 0;
}
