// Load on a real cube-toss-server beside its anchors, measured in one run with rounds alternating
// so that a busy machine slows both alike: wrk drives the leaderboard and score writes against
// the server and against a trivial Asio responder sending an answer of the same size; with
// Redis, redis-benchmark's ZREVRANK on the same Redis, and one, two and four server processes
// over that one Redis. Prints a table of our rate, the anchor's and their ratio. Run by hand
// (see server/README.md), never by CI:
//   build/server/cube-toss-server-load --store sqlite|redis [--players 20000]
//       [--connections 64] [--wrk-threads 4] [--seconds 5] [--rounds 3]
//       [--server-threads 8] [--startup-players 1000000 (time to the first answer; with
//       redis, after verification is turned on)]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <hiredis/hiredis.h>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "bench_support.h"
#include "device_auth.h"
#include "rank_index.h"
#include "redis_store.h"
#include "sqlite_store.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// Outside load tools are run as shell commands, their text reports are parsed into rates, and the
// median rounds are printed as rows of a Markdown table. The main path seeds one store, starts a
// server on it, samples its answers for their mean size, and only then starts the anchor, which
// needs that size. A comparison fills two series in the same loop, and the row divides their
// middle rates. Servers, Redis, the anchor and the temporary directory belong to scoped objects,
// so leaving the scope ends them. Asking for the start-up timing replaces the whole table with
// timings of server starts.
struct Settings {
    std::string store = "sqlite";
    int64_t players = 20000;
    int connections = 64;
    int wrkThreads = 4;
    int seconds = 5;
    int rounds = 3;
    int serverThreads = 8;
    int64_t startupPlayers = 0;
};

// Options come as name and value pairs, so the loop moves by two and an unknown name throws before
// any process has been started. A number that cannot be read throws too, from std::stoi or
// std::stoll.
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
        else if (a == "--wrk-threads")
            s.wrkThreads = std::stoi(v);
        else if (a == "--seconds")
            s.seconds = std::stoi(v);
        else if (a == "--rounds")
            s.rounds = std::stoi(v);
        else if (a == "--server-threads")
            s.serverThreads = std::stoi(v);
        else if (a == "--startup-players")
            s.startupPlayers = std::stoll(v);
        else
            throw std::runtime_error("unknown option " + a);
    }
    if (s.store != "sqlite" && s.store != "redis")
        throw std::runtime_error("--store is sqlite or redis");
    return s;
}

// The command goes through a shell, which is what lets callers add 2>&1 to catch error output too.
// The loop reads to the end of the output, so the call blocks until the program closes it. The
// exit status is dropped: callers judge success by what they find in the text.
std::string Run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run " + command);
    char chunk[4096];
    while (const size_t n = fread(chunk, 1, sizeof chunk, pipe)) out.append(chunk, n);
    pclose(pipe);
    return out;
}

// `command -v` is built into the shell and gives status 0 only when the name can be run, so
// nothing is started to find out.
bool Installed(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

/// One load run's outcome.
struct Rate {
    // Stays 0 when the report had no such figure; Row relies on this to avoid dividing by zero.
    double perSecond = 0;
    // A p99 of 0 means that the tool did not report one, and Figure then leaves it out.
    double p50Ms = 0, p99Ms = 0;
    long long errors = 0;  ///< non-2xx answers and socket errors
};

// wrk picks a unit for each figure by its size, so the figures need one scale before they can be
// compared: 850us becomes 0.85, 1.2s becomes 1200, and ms passes through.
double Milliseconds(const std::string& number, const std::string& unit) {
    const double v = std::stod(number);
    if (unit == "us") return v / 1000;
    if (unit == "s") return v * 1000;
    return v;
}

/// Reads wrk's --latency report.
Rate ParseWrk(const std::string& out) {
    // Each figure is searched for on its own, so a line that is absent leaves its field at zero
    // instead of failing the run.
    Rate r;
    std::smatch m;
    if (std::regex_search(out, m, std::regex(R"(Requests/sec:\s+([0-9.]+))")))
        r.perSecond = std::stod(m[1]);
    // The leading newline and spaces tie the match to a row of the latency table, where the
    // percentage comes first on its line.
    if (std::regex_search(out, m, std::regex(R"(\n\s+50%\s+([0-9.]+)(us|ms|s))")))
        r.p50Ms = Milliseconds(m[1], m[2]);
    if (std::regex_search(out, m, std::regex(R"(\n\s+99%\s+([0-9.]+)(us|ms|s))")))
        r.p99Ms = Milliseconds(m[1], m[2]);
    // wrk prints this line, and the socket error line below, only when there was something to
    // count, so no match means no errors of that kind.
    if (std::regex_search(out, m, std::regex(R"(Non-2xx or 3xx responses:\s+(\d+))")))
        r.errors += std::stoll(m[1]);
    if (std::regex_search(out, m,
                          std::regex(R"(Socket errors: connect (\d+), read (\d+), write (\d+))")))
        r.errors += std::stoll(m[1]) + std::stoll(m[2]) + std::stoll(m[3]);
    // A zero rate usually means that wrk never ran properly, so its own words are shown; the run
    // goes on with the zero.
    if (r.perSecond == 0) std::fprintf(stderr, "wrk said:\n%s\n", out.c_str());
    return r;
}

/// wrk scripts: each thread cycles through requests for random players, built once.
class WrkScripts {
  public:
    explicit WrkScripts(const std::string& dir, int64_t players) {
        // The part shared by both scripts. wrk calls setup once per thread, and the rising seed
        // gives each thread its own sequence of players. The text stops inside the open loop of
        // init, so each script must add the line that fills requests[k] and then the two closing
        // ends. In request, i runs from 1 to 4096 and wraps: 4096 % 4096 + 1 is 1. Lua's
        // math.random includes both ends, so players - 1 matches the last seeded id.
        const std::string head = R"lua(
local requests, i = {}, 0
function setup(thread) seed = (seed or 0) + 1; thread:set("seed", seed) end
function request() i = i % #requests + 1; return requests[i] end
function init(args)
  math.randomseed(seed * 7919)
  for k = 1, 4096 do
    local id = "p" .. math.random(0, )lua" +
                                 std::to_string(players - 1) + ")\n";
        read_ = dir + "/rank.lua";
        write_ = dir + "/write.lua";
        // The stream is a temporary, closed at the end of the statement, so the script is complete
        // on disk before wrk is given its path.
        std::ofstream(read_) << head
                             << "    requests[k] = wrk.format('GET', '/getUserRankV2/' .. id)\n"
                                "  end\nend\n";
        // The Authorization header pairs the player's id with the secret whose hash was seeded;
        // the random score covers the same range, 0 to 1999999, as the seeded ones.
        std::ofstream(write_)
            << head
            << "    requests[k] = wrk.format('PUT', '/UsersV2/' .. id .. '/score.json',\n"
               "      {['Authorization'] = 'Device ' .. id .. ':"
            << bench::kSeedSecret
            << "', ['Content-Type'] = 'application/json'},\n"
               "      tostring(math.random(0, 1999999)))\n"
               "  end\nend\n";
    }
    const std::string& Read() const { return read_; }
    const std::string& Write() const { return write_; }

  private:
    std::string read_, write_;
};

// Threads and connections are separate arguments instead of being read from the settings, because
// WrkSpread passes only a share of them.
Rate Wrk(const Settings& s, int port, const std::string& script, int threads, int connections) {
    return ParseWrk(Run("wrk --latency -t" + std::to_string(threads) + " -c" +
                        std::to_string(connections) + " -d" + std::to_string(s.seconds) + "s -s " +
                        script + " http://127.0.0.1:" + std::to_string(port) + "/ 2>&1"));
}

/// Several wrk processes at once, one per port, sharing the threads and connections; their
/// rates add up, their latencies are the worst seen.
Rate WrkSpread(const Settings& s, const std::vector<int>& ports, const std::string& script) {
    const int k = static_cast<int>(ports.size());
    // Sized up front so that each thread writes only its own element: nothing is reallocated while
    // they run, and no lock is needed.
    std::vector<Rate> rates(ports.size());
    std::vector<std::thread> runs;
    for (int i = 0; i < k; ++i)
        runs.emplace_back([&, i] {
            // Whole-number shares, never below one: with 4 threads and 64 connections, two ports
            // get 2 and 32 each, four ports get 1 and 16.
            rates[i] = Wrk(s, ports[i], script, std::max(1, s.wrkThreads / k),
                           std::max(1, s.connections / k));
        });
    // The rates may be read only after every run has been joined.
    for (auto& t : runs) t.join();
    Rate total;
    for (const auto& r : rates) {
        total.perSecond += r.perSecond;
        total.p50Ms = std::max(total.p50Ms, r.p50Ms);
        total.p99Ms = std::max(total.p99Ms, r.p99Ms);
        total.errors += r.errors;
    }
    return total;
}

/// The anchor process: a trivial responder answering every request with body bytes.
class Anchor {
  public:
    Anchor(size_t bodyBytes, int threads) {
        // The child's standard output comes back through this pipe, since the port is known only
        // once the anchor has printed it.
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            const std::string bytes = std::to_string(bodyBytes), n = std::to_string(threads);
            execl(CUBE_SERVER_ANCHOR_BIN, CUBE_SERVER_ANCHOR_BIN, "--body-bytes", bytes.c_str(),
                  "--threads", n.c_str(), static_cast<char*>(nullptr));
            // Reached only if execl failed. _exit leaves without flushing the stdio buffers copied
            // from the parent, which would print their contents twice.
            _exit(127);
        }
        // The parent must drop its own write end, or the read below would never see the end of the
        // output if the child died before printing a line.
        close(out[1]);
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        // The port is whatever follows the last colon of the first line; a line without one, or no
        // line at all, counts as a failed start.
        const size_t colon = line.rfind(':');
        if (colon == std::string::npos) throw std::runtime_error("the anchor did not start");
        port_ = std::stoi(line.substr(colon + 1));
    }
    ~Anchor() {
        // SIGKILL cannot be ignored, so the wait that follows is sure to end, and it reaps the
        // child so that no zombie stays behind.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    int Port() const { return port_; }

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};

// Opens a new connection for one request. A refused connection, a broken answer and any status
// other than 200 all give nullopt, so callers cannot tell them apart.
std::optional<std::string> Get(int port, const std::string& target) {
    try {
        asio::io_context io;
        beast::tcp_stream stream(io);
        stream.expires_after(std::chrono::seconds(5));
        stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), uint16_t(port)));
        http::request<http::string_body> req(http::verb::get, target, 11);
        req.set(http::field::host, "127.0.0.1");
        http::write(stream, req);
        beast::flat_buffer buffer;
        http::response<http::string_body> res;
        http::read(stream, buffer, res);
        if (res.result_int() != 200) return std::nullopt;
        return res.body();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

/// The mean size of our leaderboard answers, which the anchor then sends every time.
size_t MeanAnswerBytes(int port, int64_t players) {
    // A fixed seed asks for the same 200 players in each run with the same player count, which
    // keeps the anchor's body size comparable between runs.
    std::mt19937_64 random(9);
    size_t total = 0, n = 0;
    for (int i = 0; i < 200; ++i)
        if (auto body = Get(port, "/getUserRankV2/" +
                                      bench::PlayerId(static_cast<int64_t>(random() % players)))) {
            total += body->size();
            ++n;
        }
    // Failed requests are left out of the mean, so only a complete failure stops here, before the
    // division by n.
    if (n == 0) throw std::runtime_error("the server answered no leaderboard request");
    return total / n;
}

/// Redis's own figures: ZREVRANK through redis-benchmark, and the CPU its one thread used.
class RedisProbe {
  public:
    explicit RedisProbe(int port) : port_(port) {
        redisContext* c = redisConnect("127.0.0.1", port);
        auto* info = static_cast<redisReply*>(redisCommand(c, "INFO server"));
        std::smatch m;
        const std::string text(info->str, info->len);
        // The process id leads to Redis's entry under /proc, which works because Redis runs on
        // this same machine.
        if (std::regex_search(text, m, std::regex(R"(process_id:(\d+))"))) pid_ = std::stoi(m[1]);
        // Equal ends ask for a single member, the one at zero-based place 5000, so the set needs
        // at least 5001 members for one to be found. ZRevRank then asks for this member each time.
        auto* member = static_cast<redisReply*>(redisCommand(c, "ZRANGE ct:rank 5000 5000"));
        if (member->type == REDIS_REPLY_ARRAY && member->elements == 1)
            member_ = std::string(member->element[0]->str, member->element[0]->len);
        freeReplyObject(member);
        freeReplyObject(info);
        redisFree(c);
    }
    /// Seconds of CPU Redis has used so far.
    double CpuSeconds() const {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        // The program name in this file stands in parentheses and may itself hold spaces, so
        // counting starts after the last one. Skipping ") " lands on field 3.
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string f;
        double ticks = 0;
        // Fields 14 and 15 are the user and system time in clock ticks. With 100 ticks a second,
        // 250 and 50 ticks make 3 seconds. The total runs from the start of the process, so
        // callers subtract two readings.
        for (int i = 3; i <= 15 && fields >> f; ++i)
            if (i >= 14) ticks += std::stod(f);
        return ticks / double(sysconf(_SC_CLK_TCK));
    }
    /// Redis's own time per call of a command (INFO commandstats), in microseconds.
    double MicrosecondsPerCall(const std::string& command) const {
        redisContext* c = redisConnect("127.0.0.1", port_);
        auto* info = static_cast<redisReply*>(redisCommand(c, "INFO commandstats"));
        std::smatch m;
        const std::string text(info->str, info->len);
        // Stays 0 if Redis has no statistics for the command, for instance because it was never
        // called. The names in this report are lower case, so the argument must be too.
        double us = 0;
        if (std::regex_search(text, m,
                              std::regex("cmdstat_" + command +
                                         R"(:calls=\d+,usec=\d+,usec_per_call=([0-9.]+))")))
            us = std::stod(m[1]);
        freeReplyObject(info);
        redisFree(c);
        return us;
    }
    Rate ZRevRank(const Settings& s) const {
        // redis-benchmark is given a number of requests, not a duration: 5 seconds gives 700000
        // requests, which last five seconds only at 140000 a second. The caller therefore times
        // the run itself.
        const std::string out = Run(
            "redis-benchmark -h 127.0.0.1 -p " + std::to_string(port_) + " -c " +
            std::to_string(s.connections) + " --threads " + std::to_string(s.wrkThreads) + " -n " +
            std::to_string(140000 * s.seconds) + " -q ZREVRANK ct:rank " + member_ + " 2>&1");
        Rate r;
        std::smatch m;
        if (std::regex_search(out, m, std::regex(R"(([0-9.]+) requests per second)")))
            r.perSecond = std::stod(m[1]);
        if (std::regex_search(out, m, std::regex(R"(p50=([0-9.]+) msec)")))
            r.p50Ms = std::stod(m[1]);
        if (r.perSecond == 0) std::fprintf(stderr, "redis-benchmark said:\n%s\n", out.c_str());
        return r;
    }

  private:
    int port_;
    int pid_ = 0;
    std::string member_;
};

/// The rounds of one measurement: the median rate and its round's latencies.
struct Series {
    std::vector<Rate> rounds;
    Rate Middle() const {
        // A copy is sorted, so the rounds keep the order in which they were measured.
        std::vector<Rate> sorted = rounds;
        std::sort(sorted.begin(), sorted.end(),
                  [](const Rate& a, const Rate& b) { return a.perSecond < b.perSecond; });
        // Of three rounds this takes the second, of four the third, the upper of the two middle
        // ones. It is always a real round, so the latencies belong to the rate beside them.
        Rate r = sorted.empty() ? Rate{} : sorted[sorted.size() / 2];
        // Errors are added up over all rounds, so that a bad round shows even when it is not the
        // median.
        r.errors = 0;
        for (const auto& x : rounds) r.errors += x.errors;
        return r;
    }
};

std::string Thousands(double v) {
    // Adding a half before the cut rounds to the nearest whole number. Commas then go in from the
    // right, so that an insertion does not shift the places still to come: 1234567 becomes
    // 1234,567 and then 1,234,567.
    std::string digits = std::to_string(static_cast<long long>(v + 0.5));
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<size_t>(at), ",");
    return digits;
}

std::string Figure(const Rate& r) {
    char text[160];
    char p99[32] = "";  // redis-benchmark's quiet report gives no p99
    if (r.p99Ms > 0) std::snprintf(p99, sizeof p99, ", p99 %.2f ms", r.p99Ms);
    // The temporary strings behind the c_str() calls live until the end of this whole statement,
    // long enough for snprintf to copy them.
    std::snprintf(text, sizeof text, "%s/s (p50 %.2f ms%s%s)", Thousands(r.perSecond).c_str(),
                  r.p50Ms, p99,
                  r.errors ? (", " + std::to_string(r.errors) + " errors").c_str() : "");
    return text;
}

void Row(const std::string& what, const Rate& ours, const std::string& anchorName,
         const Rate& anchor) {
    // An anchor that measured nothing gives a ratio of 0.000 instead of a division by zero.
    std::printf("| %s | %s | %s: %s | %.3f |\n", what.c_str(), Figure(ours).c_str(),
                anchorName.c_str(), Figure(anchor).c_str(),
                anchor.perSecond > 0 ? ours.perSecond / anchor.perSecond : 0.0);
    // Piped output is buffered in blocks, so without the flush a finished row could stay unseen
    // for many rounds.
    std::fflush(stdout);
}

std::vector<std::string> ServerArgs(const Settings& s) {
    // All the load comes from one loopback address, so the limit per address has to hold every
    // connection of a run, just like the overall limit.
    return {"--write-rate",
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
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

/// Seeds a SQLite store of n players and times the server from its start to its first
/// leaderboard answer: the usual start, then the start after verification was turned on (every
/// rank worked out again from its record, once) and the next one.
void MeasureStartup(const Settings& s) {
    const server_test::TempDir dir;
    auto seedStart = Clock::now();
    // The store is a temporary, destroyed at the end of the statement, so the seeding connection
    // is gone before a server opens the same file.
    server::SqliteStore(dir.Path() + "/records.sqlite", server::SyncMode::Normal)
        .BulkLoad(bench::Players(s.startupPlayers), server::HashSecret(bench::kSeedSecret));
    const double seeded = std::chrono::duration<double>(Clock::now() - seedStart).count();
    std::ofstream(dir.Path() + "/builds.json") << R"({"1.0": "/bin/false"})";
    // With 3 rounds, 0 to 2 are plain starts, 3 is the first with verification and 4 the next. The
    // plain ones must come first, since the first verified start changes what the later ones find
    // in the store.
    for (int round = 0; round < s.rounds + 2; ++round) {
        const bool verified = round >= s.rounds;
        auto args = ServerArgs(s);
        args.insert(args.end(), {"--data-dir", dir.Path()});
        if (verified) args.insert(args.end(), {"--verifiers", dir.Path() + "/builds.json"});
        const auto start = Clock::now();
        // Lives for one pass of the loop, so each server has ended before the next one starts on
        // the same directory.
        const server_test::ServerProcess server(args);
        // Both times count from the same start, so the second includes the first.
        const double listening = std::chrono::duration<double>(Clock::now() - start).count();
        const auto answer = Get(server.Port(), "/getUserRankV2/p1");
        const double answered = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf(
            "start-up with %s players (seeded in %.1f s)%s: listening after %.3f s, first "
            "leaderboard answer after %.3f s%s\n",
            Thousands(double(s.startupPlayers)).c_str(), seeded,
            !verified           ? ""
            : round == s.rounds ? ", verification just turned on (ranks worked out again)"
                                : ", verified as the start before",
            listening, answered, answer ? "" : " (no answer!)");
        std::fflush(stdout);
    }
}

/// Seeds a Redis with n players and times a server from its start to its first leaderboard
/// answer: one started with verification turned on (it writes every rank member again), then
/// the next one.
void MeasureRedisStartup(const Settings& s) {
    const server_test::TempDir dir;
    // Declared outside the loop so that both starts meet the same data: the second one finds what
    // the first has written.
    server_test::RedisProcess redis;
    auto seedStart = Clock::now();
    server::RedisStore("127.0.0.1", redis.Port())
        .BulkLoad(bench::Players(s.startupPlayers), server::HashSecret(bench::kSeedSecret));
    const double seeded = std::chrono::duration<double>(Clock::now() - seedStart).count();
    std::ofstream(dir.Path() + "/builds.json") << R"({"1.0": "/bin/false"})";
    for (int round = 0; round < 2; ++round) {
        auto args = ServerArgs(s);
        args.insert(args.end(), {"--data-dir", dir.Path(), "--redis", redis.Address(),
                                 "--verifiers", dir.Path() + "/builds.json"});
        const auto start = Clock::now();
        const server_test::ServerProcess server(args);
        const auto answer = Get(server.Port(), "/getUserRankV2/p1");
        const double answered = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf(
            "Redis, %s players (seeded in %.1f s), %s: first leaderboard answer after "
            "%.3f s%s\n",
            Thousands(double(s.startupPlayers)).c_str(), seeded,
            round == 0 ? "verification just turned on (every member written again)"
                       : "verified as the start before",
            answered, answer ? "" : " (no answer!)");
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Output piped to a reader that stops early must not end the run before it has stopped the
    // servers, Redis and the anchor it started.
    signal(SIGPIPE, SIG_IGN);
    const Settings s = Parse(argc, argv);
    if (!Installed("wrk")) {
        std::fprintf(stderr, "the load benchmark needs wrk (scripts/install-deps installs it)\n");
        return 1;
    }
    if (s.startupPlayers > 0) {
        if (s.store == "sqlite")
            MeasureStartup(s);
        else
            MeasureRedisStartup(s);
        return 0;
    }
    // Built before the processes start, so making the records costs none of the measured time.
    const auto players = bench::Players(s.players);
    const std::string hash = server::HashSecret(bench::kSeedSecret);
    // Locals are destroyed in reverse order, so the servers declared further down stop first, then
    // Redis, and the directory they use goes last.
    const server_test::TempDir dir;
    std::unique_ptr<server_test::RedisProcess> redis;
    // Completed below with the chosen store's options and kept, because the scaling part starts
    // its extra servers with the same arguments.
    auto args = ServerArgs(s);
    if (s.store == "redis") {
        redis = std::make_unique<server_test::RedisProcess>(0, true);
        server::RedisStore("127.0.0.1", redis->Port()).BulkLoad(players, hash);
        args.insert(args.end(), {"--redis", redis->Address()});
    } else {
        server::SqliteStore(dir.Path() + "/records.sqlite", server::SyncMode::Full)
            .BulkLoad(players, hash);
        args.insert(args.end(), {"--data-dir", dir.Path()});
    }
    std::vector<std::unique_ptr<server_test::ServerProcess>> servers;
    servers.push_back(std::make_unique<server_test::ServerProcess>(args));
    const int port = servers[0]->Port();
    // Sampled before any write load, so the sizes come from the records as they were seeded.
    const size_t bodyBytes = MeanAnswerBytes(port, s.players);
    const Anchor anchor(bodyBytes, s.serverThreads);
    const WrkScripts scripts(dir.Path(), s.players);

    std::printf(
        "%s store, %s players, wrk %d threads / %d connections, %d server threads, %d rounds of "
        "%d s alternating (median shown); load average before: %s\n\n",
        s.store.c_str(), Thousands(double(s.players)).c_str(), s.wrkThreads, s.connections,
        s.serverThreads, s.rounds, s.seconds, LoadAverage().c_str());
    std::printf("| request | ours | anchor, same run | ratio |\n|---|---|---|---|\n");
    const std::string trivial = "trivial responder, " + Thousands(double(bodyBytes)) + " B body";

    Series rank, rankAnchor;
    for (int round = 0; round < s.rounds; ++round) {
        rank.rounds.push_back(Wrk(s, port, scripts.Read(), s.wrkThreads, s.connections));
        rankAnchor.rounds.push_back(
            Wrk(s, anchor.Port(), scripts.Read(), s.wrkThreads, s.connections));
    }
    Row("`GET /getUserRankV2/<id>`, " + s.store, rank.Middle(), trivial, rankAnchor.Middle());

    // Empty with SQLite, which is what skips both Redis parts further down.
    std::optional<RedisProbe> probe;
    if (redis) probe.emplace(redis->Port());
    if (probe && Installed("redis-benchmark")) {
        Series ours, zrevrank;
        double ourCpu = 0, anchorCpu = 0;
        for (int round = 0; round < s.rounds; ++round) {
            // Three readings frame two runs: c0 to c1 is Redis's CPU under the server's load, c1
            // to the last reading its CPU under redis-benchmark.
            const double c0 = probe->CpuSeconds();
            ours.rounds.push_back(Wrk(s, port, scripts.Read(), s.wrkThreads, s.connections));
            const double c1 = probe->CpuSeconds();
            const auto t = Clock::now();
            zrevrank.rounds.push_back(probe->ZRevRank(s));
            const double wall = std::chrono::duration<double>(Clock::now() - t).count();
            // wrk runs for a set time, so the CPU is divided by that; redis-benchmark runs for a
            // set count, so its share uses the measured wall time. 4 seconds of CPU in a 5 second
            // round add 0.8, and three such rounds print as 80 %.
            ourCpu += (c1 - c0) / s.seconds;
            anchorCpu += (probe->CpuSeconds() - c1) / wall;
        }
        Row("`GET /getUserRankV2/<id>`, redis (Redis's thread busy " +
                std::to_string(int(100 * ourCpu / s.rounds)) + " %)",
            ours.Middle(),
            "`redis-benchmark` ZREVRANK (Redis busy " +
                std::to_string(int(100 * anchorCpu / s.rounds)) + " %)",
            zrevrank.Middle());
        std::printf(
            "\nInside Redis, per call: the leaderboard script (EVALSHA) %.1f us, ZREVRANK %.1f "
            "us\n\n",
            probe->MicrosecondsPerCall("evalsha"), probe->MicrosecondsPerCall("zrevrank"));
    }

    // Writes come after the single-server read rows, so those were measured on the seeded scores.
    Series write, writeAnchor;
    for (int round = 0; round < s.rounds; ++round) {
        write.rounds.push_back(Wrk(s, port, scripts.Write(), s.wrkThreads, s.connections));
        writeAnchor.rounds.push_back(
            Wrk(s, anchor.Port(), scripts.Write(), s.wrkThreads, s.connections));
    }
    Row("record write (PUT score), " +
            std::string(s.store == "sqlite" ? "SQLite synchronous=FULL" : "Redis"),
        write.Middle(), "trivial PUT answer", writeAnchor.Middle());

    if (probe) {
        // One, two and four processes over the one Redis, the same wrk load spread over them.
        while (servers.size() < 4)
            servers.push_back(std::make_unique<server_test::ServerProcess>(args));
        std::map<size_t, Series> scale;
        std::map<size_t, double> redisBusy;
        for (int round = 0; round < s.rounds; ++round)
            for (size_t k : {1, 2, 4}) {
                // The first k servers take the load while the others stay up and idle, so the
                // number of running processes is the same for every k.
                std::vector<int> ports;
                for (size_t i = 0; i < k; ++i) ports.push_back(servers[i]->Port());
                const double c0 = probe->CpuSeconds();
                scale[k].rounds.push_back(WrkSpread(s, ports, scripts.Read()));
                // Divided by the rounds here already, so the sum ends as the mean share and is not
                // divided again when printed.
                redisBusy[k] += (probe->CpuSeconds() - c0) / s.seconds / s.rounds;
            }
        // The anchor here is the one-process series from the same rounds, so the ratio is the
        // speed-up: 2.000 for two processes would be perfect scaling.
        for (size_t k : {2, 4}) {
            Row("`GET /getUserRankV2/<id>`, " + std::to_string(k) +
                    " server processes over one Redis (Redis busy " +
                    std::to_string(int(100 * redisBusy[k])) + " %)",
                scale[k].Middle(),
                "one process (Redis busy " + std::to_string(int(100 * redisBusy[1])) + " %)",
                scale[1].Middle());
        }
    }
    std::printf("\nload average after: %s\n", LoadAverage().c_str());
    // What the server logged (no access log: only its own lines), to explain any errors.
    const std::string log = servers[0]->Stderr();
    // Only the first server's log, the one that carried the single-server rows, cut to 4000
    // characters so that a flood of messages cannot bury the table.
    if (!log.empty()) std::printf("\nthe server logged:\n%s", log.substr(0, 4000).c_str());
    return 0;
}
