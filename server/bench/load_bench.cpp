// Load on a real cube-toss-server: N registered players, C connections kept alive, a mix of
// leaderboard reads and score writes for a fixed time; prints requests per second and the
// latency percentiles. Run by hand (see server/README.md), never by CI:
//   build/server/cube-toss-server-load --store sqlite|redis [--players 100000]
//       [--connections 200] [--seconds 30] [--read-share 0.8]
//       [--server-threads 8] [--client-threads 4]
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "bench_support.h"
#include "device_auth.h"
#include "redis_store.h"
#include "sqlite_store.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

struct Settings {
    std::string store = "sqlite";
    int64_t players = 100000;
    int connections = 200;
    int seconds = 30;
    double readShare = 0.8;
    int serverThreads = 8;
    int clientThreads = 4;
};

struct Tally {
    std::mutex mutex;
    std::vector<double> readMs, writeMs;
    std::atomic<int64_t> errors{0};
};

/// One keep-alive connection sending request after request until the deadline.
class Client : public std::enable_shared_from_this<Client> {
  public:
    Client(asio::io_context& io, tcp::endpoint to, const Settings& s, Tally& tally,
           Clock::time_point end, unsigned seed)
        : stream_(io), to_(to), s_(s), tally_(tally), end_(end), random_(seed) {}

    void Start() {
        stream_.async_connect(to_, [self = shared_from_this()](beast::error_code ec) {
            if (ec) return self->Fail();
            self->Next();
        });
    }

  private:
    void Next() {
        if (Clock::now() >= end_) return;
        const std::string id = bench::PlayerId(static_cast<int64_t>(random_() % s_.players));
        reading_ = std::uniform_real_distribution<>(0, 1)(random_) < s_.readShare;
        req_ = {};
        req_.version(11);
        req_.set(http::field::host, "127.0.0.1");
        req_.keep_alive(true);
        if (reading_) {
            req_.method(http::verb::get);
            req_.target("/getUserRankV2/" + id);
        } else {
            req_.method(http::verb::put);
            req_.target("/UsersV2/" + id + "/score.json");
            req_.set(http::field::authorization, "Device " + id + ":" + bench::kSeedSecret);
            req_.body() = std::to_string(random_() % 2000000);
        }
        req_.prepare_payload();
        start_ = Clock::now();
        stream_.expires_after(std::chrono::seconds(10));
        http::async_write(stream_, req_, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec) return self->Fail();
            self->res_ = {};
            http::async_read(self->stream_, self->buffer_, self->res_,
                             [self](beast::error_code e, size_t) { self->OnAnswer(e); });
        });
    }

    void OnAnswer(beast::error_code ec) {
        if (ec) return Fail();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
        if (res_.result_int() != 200) {
            ++tally_.errors;
        } else {
            local_.push_back({reading_, ms});
        }
        if (local_.size() >= 1024 || Clock::now() >= end_) Flush();
        Next();
    }

    void Flush() {
        std::lock_guard lock(tally_.mutex);
        for (auto [read, ms] : local_) (read ? tally_.readMs : tally_.writeMs).push_back(ms);
        local_.clear();
    }

    void Fail() {
        ++tally_.errors;
        Flush();
    }

    beast::tcp_stream stream_;
    tcp::endpoint to_;
    const Settings& s_;
    Tally& tally_;
    Clock::time_point end_, start_;
    std::mt19937_64 random_;
    bool reading_ = true;
    beast::flat_buffer buffer_;
    http::request<http::string_body> req_;
    http::response<http::string_body> res_;
    std::vector<std::pair<bool, double>> local_;
};

double Percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * double(v.size())));
    std::nth_element(v.begin(), v.begin() + long(k), v.end());
    return v[k];
}

Settings Parse(int argc, char** argv) {
    Settings s;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i], v = argv[i + 1];
        if (a == "--store")
            s.store = v;
        else if (a == "--players")
            s.players = std::stoll(v);
        else if (a == "--connections")
            s.connections = std::stoi(v);
        else if (a == "--seconds")
            s.seconds = std::stoi(v);
        else if (a == "--read-share")
            s.readShare = std::stod(v);
        else if (a == "--server-threads")
            s.serverThreads = std::stoi(v);
        else if (a == "--client-threads")
            s.clientThreads = std::stoi(v);
        else
            throw std::runtime_error("unknown option " + a);
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    const Settings s = Parse(argc, argv);
    const auto players = bench::Players(s.players);
    const std::string hash = server::HashSecret(bench::kSeedSecret);
    const server_test::TempDir dir;
    std::unique_ptr<server_test::RedisProcess> redis;
    std::vector<std::string> args{"--write-rate",
                                  "0",
                                  "--read-rate",
                                  "0",
                                  "--max-connections-per-address",
                                  "4096",
                                  "--no-access-log",
                                  "--max-connections",
                                  "4096",
                                  "--threads",
                                  std::to_string(s.serverThreads)};
    const auto seedStart = Clock::now();
    if (s.store == "redis") {
        redis = std::make_unique<server_test::RedisProcess>(0, true);
        server::RedisStore("127.0.0.1", redis->Port()).BulkLoad(players, hash);
        args.insert(args.end(), {"--redis", "127.0.0.1:" + std::to_string(redis->Port())});
    } else {
        server::SqliteStore(dir.Path() + "/records.sqlite", server::SyncMode::Full)
            .BulkLoad(players, hash);
        args.insert(args.end(), {"--data-dir", dir.Path()});
    }
    const double seedS = std::chrono::duration<double>(Clock::now() - seedStart).count();
    const server_test::ServerProcess server(args);
    const tcp::endpoint to(asio::ip::make_address("127.0.0.1"),
                           static_cast<uint16_t>(server.Port()));

    asio::io_context io;
    Tally tally;
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(s.seconds);
    for (int i = 0; i < s.connections; ++i)
        std::make_shared<Client>(io, to, s, tally, end, 1000u + unsigned(i))->Start();
    std::vector<std::thread> threads;
    for (int i = 1; i < s.clientThreads; ++i) threads.emplace_back([&] { io.run(); });
    io.run();
    for (auto& t : threads) t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    std::vector<double> all = tally.readMs;
    all.insert(all.end(), tally.writeMs.begin(), tally.writeMs.end());
    std::printf(
        "store %s, %lld players (seeded in %.1f s), %d connections, %.0f%% reads, %d server "
        "threads, %.1f s\n",
        s.store.c_str(), static_cast<long long>(s.players), seedS, s.connections, s.readShare * 100,
        s.serverThreads, elapsed);
    std::printf("  %zu answers, %.0f requests/s, %lld errors\n", all.size(),
                double(all.size()) / elapsed, static_cast<long long>(tally.errors.load()));
    std::printf("  all     p50 %.2f ms  p99 %.2f ms\n", Percentile(all, 0.5),
                Percentile(all, 0.99));
    std::printf("  reads   p50 %.2f ms  p99 %.2f ms  (%zu)\n", Percentile(tally.readMs, 0.5),
                Percentile(tally.readMs, 0.99), tally.readMs.size());
    std::printf("  writes  p50 %.2f ms  p99 %.2f ms  (%zu)\n", Percentile(tally.writeMs, 0.5),
                Percentile(tally.writeMs, 0.99), tally.writeMs.size());
    return 0;
}
