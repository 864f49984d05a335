/*
 * Checks uploaded replays by running the verifier program of the replay's build in a child
 * process, then raises the player's verified score in the store. Submit writes the upload into the
 * queue folder and puts its key in queue_. A worker thread in Work moves it to the work folder and
 * calls Verify, which runs RunVerifier, updates the store and writes the outcome to the status
 * folder. mutex_ guards the queue, the busy count, the stop flag and the running children, and
 * changed_ signals their changes. The folders outlive the process, so the constructor rebuilds the
 * queue from them before it starts the workers.
 */
#include "replay_verifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "device_auth.h"
#include "server_log.h"
#include "verified_score.h"

namespace server {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Once this much is stored, RunVerifier goes on reading but drops the rest, so a talkative child
// never blocks on a full pipe.
constexpr std::size_t kLongestAnswer = 64 * 1024;

// A file that cannot be opened reads as an empty string, which the callers treat as no JSON, no id
// or no replay.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whole or not at all: the file appears under its name only once written.
bool WriteFile(const std::string& path, const std::string& bytes) {
    const std::string temp = path + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing here brings a failed write, such as a full disk, into the stream's state before
        // the rename can publish a short file.
        out.flush();
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    return !ec;
}

// The build a replay names in its header ("CTRP", u16 version, u32 length, JSON); empty when
// the bytes are not a replay.
std::string BuildOf(const std::string& bytes) {
    if (bytes.size() < 10 || bytes.compare(0, 4, "CTRP") != 0) return "";
    const auto byte = [&](std::size_t i) { return static_cast<uint32_t>(uint8_t(bytes[i])); };
    // The length is little-endian: bytes 2C 01 00 00 give 0x2C + (0x01 << 8) = 300.
    const uint32_t length = byte(6) | byte(7) << 8 | byte(8) << 16 | byte(9) << 24;
    // The size check above keeps this subtraction from wrapping around; a header that claims more
    // bytes than follow it is refused.
    if (length > bytes.size() - 10) return "";
    const json header = json::parse(bytes.substr(10, length), nullptr, false);
    if (!header.is_object() || !header.contains("build") || !header["build"].is_string()) return "";
    return header["build"].get<std::string>();
}

}  // namespace

// On success error is left untouched. One bad entry discards the whole map, so a caller never gets
// part of the builds.
std::map<std::string, std::string> LoadVerifierBuilds(const std::string& path, std::string& error) {
    std::map<std::string, std::string> builds;
    const json j = json::parse(ReadFile(path), nullptr, false);
    if (!j.is_object()) {
        error = path + " is not a JSON object of build → verifier program";
        return builds;
    }
    for (const auto& [build, program] : j.items()) {
        if (!program.is_string() || build.empty()) {
            error = path + ": the verifier of build \"" + build + "\" is not a path";
            return {};
        }
        builds[build] = program.get<std::string>();
    }
    if (builds.empty()) error = path + " names no build";
    return builds;
}

ReplayVerifier::ReplayVerifier(VerifierOptions options, Store& store)
    : options_(std::move(options)), store_(store) {
    // Work and Verify move files between these folders by rename, which works only within one file
    // system.
    for (const char* folder : {"queue", "work", "verified", "status", "tmp"})
        fs::create_directories(fs::path(options_.dir) / folder);
    // a verification cut short by a stop is done again
    for (const auto& entry : fs::directory_iterator(fs::path(options_.dir) / "work")) {
        std::error_code ec;
        fs::rename(entry.path(), fs::path(options_.dir) / "queue" / entry.path().filename(), ec);
    }
    for (const auto& entry : fs::directory_iterator(fs::path(options_.dir) / "queue"))
        if (entry.path().extension() == ".ctr" && queued_.insert(entry.path().stem()).second)
            queue_.push_back(entry.path().stem());
    if (!queue_.empty())
        LogLine("replays", std::to_string(queue_.size()) + " replays left to verify");
    // The workers start last, because they use the queue filled above, which is read without the
    // lock until then. At least one runs even when the option is 0 or less.
    for (int i = 0; i < std::max(1, options_.workers); ++i)
        workers_.emplace_back([this] { Work(); });
}

ReplayVerifier::~ReplayVerifier() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // a verification cut short stays in work/ and is done again at the next start
        for (const int child : children_) {
            // The negative number signals the child's whole process group; the second kill reaches
            // a child that has not yet made its own group.
            kill(-child, SIGKILL);
            kill(child, SIGKILL);
        }
    }
    changed_.notify_all();
    for (std::thread& t : workers_) t.join();
}

std::string ReplayVerifier::Key(const std::string& id) const {
    return HashSecret(id);  // a file name of fixed length for any id
}

// Builds a job's file name: folder "queue", key "ab" and ".ctr" give <dir>/queue/ab.ctr. The same
// key names the player's files in each folder.
std::string ReplayVerifier::Path(const std::string& folder, const std::string& key,
                                 const char* ext) const {
    return (fs::path(options_.dir) / folder / (key + ext)).string();
}

ReplayVerifier::Submitted ReplayVerifier::Submit(const std::string& id, const std::string& bytes) {
    if (bytes.size() > options_.maxReplayBytes)
        return {413, "a replay is at most " + std::to_string(options_.maxReplayBytes) + " bytes",
                ""};
    const std::string build = BuildOf(bytes);
    if (build.empty()) return {400, "the body is not a replay", ""};
    if (!options_.builds.count(build))
        return {422, "replays of build " + build + " are not verified here", build};
    const std::string key = Key(id);
    // Held across the file writes so that a worker cannot move the pair away while it is half
    // replaced.
    std::lock_guard lock(mutex_);
    // The id goes first: the constructor counts only .ctr files as jobs, so a crash between the
    // two writes leaves no replay without its id.
    if (!WriteFile(Path("queue", key, ".id"), id) || !WriteFile(Path("queue", key, ".ctr"), bytes))
        throw std::runtime_error("cannot keep the replay in " + options_.dir);
    WriteFile(Path("status", key, ".json"), json{{"state", "queued"}, {"build", build}}.dump());
    // A key already waiting keeps its place and is not added twice; its files now hold the newer
    // upload, so a player has at most one replay waiting.
    if (queued_.insert(key).second) queue_.push_back(key);
    changed_.notify_one();
    return {202, "queued", build};
}

std::optional<std::string> ReplayVerifier::VerifiedReplay(const std::string& id) const {
    const std::string path = Path("verified", Key(id), ".ctr");
    if (!fs::exists(path)) return std::nullopt;
    return ReadFile(path);
}

// A missing or unreadable status file gives the state "none".
json ReplayVerifier::Status(const std::string& id) const {
    const json status = json::parse(ReadFile(Path("status", Key(id), ".json")), nullptr, false);
    return status.is_object() ? status : json{{"state", "none"}};
}

std::vector<std::string> ReplayVerifier::Builds() const {
    std::vector<std::string> builds;
    for (const auto& [build, program] : options_.builds) builds.push_back(build);
    return builds;
}

void ReplayVerifier::WaitIdle() {
    std::unique_lock lock(mutex_);
    // Work takes a key off the queue and raises busy_ under one lock, so a job in progress is
    // never missed between the two conditions.
    changed_.wait(lock, [this] { return queue_.empty() && busy_ == 0; });
}

void ReplayVerifier::Work() {
    for (;;) {
        std::string key;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Checked before the queue is touched: jobs still waiting stay in the queue folder for
            // the next start.
            if (stopping_) return;
            key = queue_.front();
            queue_.pop_front();
            queued_.erase(key);
            ++busy_;
            // the job leaves the queue folder: a new upload meanwhile queues itself again
            std::error_code ec;
            // Rename errors are not reported here; an id file that did not arrive reads as empty,
            // and Verify rejects the job.
            fs::rename(Path("queue", key, ".ctr"), Path("work", key, ".ctr"), ec);
            fs::rename(Path("queue", key, ".id"), Path("work", key, ".id"), ec);
        }
        try {
            Verify(key);
        } catch (const std::exception& e) {
            // An exception must not leave the thread function, as that would end the process. The
            // job's files stay in the work folder if Verify threw before removing them, and the
            // next start queues them again.
            LogLine("replays", std::string("verification failed: ") + e.what());
        }
        std::lock_guard lock(mutex_);
        --busy_;
        changed_.notify_all();
    }
}

void ReplayVerifier::Verify(const std::string& key) {
    const std::string replayPath = Path("work", key, ".ctr");
    const std::string id = ReadFile(Path("work", key, ".id"));
    // The build is looked up again because a job left from an earlier run may name one that the
    // current options no longer list.
    const std::string build = BuildOf(ReadFile(replayPath));
    const auto program = options_.builds.find(build);
    Outcome outcome;
    if (id.empty() || program == options_.builds.end())
        outcome.problem = "the replay's build is not verified here";
    else
        outcome = RunVerifier(program->second, replayPath, id);
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;  // killed by the stop, not by the replay
    }

    bool best = false;
    if (outcome.proved) {
        const WriteResult written =
            store_.Update(id, [&](const std::optional<json>& current) -> WriteResult {
                // The store may call this more than once when the record changes meanwhile, so it
                // works only from current and sets best afresh each time.
                if (!current) return {std::nullopt, 404, "the player has no record"};
                json record = *current;
                const int64_t before = record.value(kVerifiedScoreField, int64_t(0));
                best = outcome.score > before;
                // The stored score never falls: with 900 stored, a 700 leaves 900 and best false,
                // while a 1200 replaces it and sets best.
                record[kVerifiedScoreField] = std::max(before, outcome.score);
                return {std::move(record), 0, {}};
            });
        if (written.errorStatus) {
            outcome.proved = false;
            outcome.problem = written.error;
        }
    }
    std::error_code ec;
    // Only a strictly higher score replaces the kept replay, so a tie keeps the earlier one. After
    // a successful move the remove below finds nothing to delete.
    if (outcome.proved && best) fs::rename(replayPath, Path("verified", key, ".ctr"), ec);
    fs::remove(replayPath, ec);
    fs::remove(Path("work", key, ".id"), ec);

    json status = {{"state", outcome.proved ? "verified" : "rejected"},
                   {"build", build},
                   {"score", outcome.score}};
    if (!outcome.problem.empty()) status["problem"] = outcome.problem;
    if (outcome.answer.contains("cpuSeconds")) status["cpuSeconds"] = outcome.answer["cpuSeconds"];
    if (outcome.answer.contains("seconds")) status["playSeconds"] = outcome.answer["seconds"];
    WriteFile(Path("status", key, ".json"), status.dump());
    LogLine("replays", std::string(outcome.proved ? "verified " : "rejected ") +
                           std::to_string(outcome.score) +
                           (outcome.problem.empty() ? "" : ": " + outcome.problem));
}

ReplayVerifier::Outcome ReplayVerifier::RunVerifier(const std::string& program,
                                                    const std::string& replayPath,
                                                    const std::string& id) {
    Outcome outcome;
    // everything the child needs is made before the fork: after it, only system calls
    const std::string tmp = (fs::path(options_.dir) / "tmp").string();
    std::vector<std::string> args = {program, "--headless", "--verify", replayPath};
    // The child gets this short list instead of the server's own environment; only the sanitizer
    // options below are passed on when set.
    std::vector<std::string> env = {"TMPDIR=" + tmp, "HOME=" + tmp, "PATH=/usr/bin:/bin",
                                    "SDL_AUDIODRIVER=dummy", "LANG=C.UTF-8"};
    for (const char* pass : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* v = std::getenv(pass)) env.push_back(std::string(pass) + "=" + v);
    // These pointers lead into the strings of args and env, which must not change or go away
    // before execve.
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    for (std::string& e : env) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    const rlim_t cpu = rlim_t(std::max(1, options_.cpuSeconds));
    // Megabytes to bytes: 512 << 20 is 536870912. Zero means that no memory limit is set.
    const rlim_t memory = rlim_t(options_.memoryMb) << 20;

    int out[2];
    // Close-on-exec keeps verifiers started by other workers from inheriting the write end, which
    // would hold back the end of file here. The dup2 onto descriptor 1 clears the flag for the
    // child's own output.
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for the verifier");
    const pid_t pid = fork();
    if (pid < 0) {
        close(out[0]);
        close(out[1]);
        throw std::runtime_error("cannot start the verifier");
    }
    if (pid == 0) {
        // A group of its own lets one kill reach the processes the verifier starts too.
        setpgid(0, 0);
        // With a limit of 10, the child gets SIGXCPU at 10 s of CPU time and SIGKILL at 11 s if it
        // is still running.
        const rlimit cpuLimit{cpu, cpu + 1}, noCore{0, 0};
        setrlimit(RLIMIT_CPU, &cpuLimit);
        setrlimit(RLIMIT_CORE, &noCore);
        if (memory > 0) {
            const rlimit memoryLimit{memory, memory};
            setrlimit(RLIMIT_AS, &memoryLimit);
        }
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(out[1], 1);
        dup2(null, 2);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails; _exit skips the exit handlers and buffers copied from
        // the server.
        _exit(127);
    }
    // While the parent held this end open, read would never report the end of the output.
    close(out[1]);
    {
        std::lock_guard lock(mutex_);
        children_.insert(pid);
        // A stop that went through children_ before this insert did not see the child, so the
        // signal is sent here.
        if (stopping_) kill(-pid, SIGKILL);
    }
    std::string answer;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(options_.wallSeconds);
    bool timedOut = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        // Waits for at most a second at a time, then the deadline is checked again.
        if (poll(&p, 1, int(std::min<long>(left.count(), 1000))) < 0 && errno != EINTR) break;
        if (!(p.revents & (POLLIN | POLLHUP))) continue;
        char chunk[4096];
        const ssize_t n = read(out[0], chunk, sizeof chunk);
        if (n <= 0) break;
        if (answer.size() < kLongestAnswer) answer.append(chunk, std::size_t(n));
    }
    close(out[0]);
    if (timedOut) {
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
    }
    int status = 0;
    rusage usage{};
    // Reaps the child, so that no zombie stays, and collects its CPU use; a wait interrupted by a
    // signal is repeated.
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    {
        std::lock_guard lock(mutex_);
        children_.erase(pid);
    }
    const double cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                              double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;

    // Tested before the signal, since the SIGKILL sent above would otherwise be reported as a lack
    // of CPU time.
    if (timedOut) {
        outcome.problem =
            "the verifier took longer than " + std::to_string(options_.wallSeconds) + " s";
        return outcome;
    }
    if (WIFSIGNALED(status)) {
        outcome.problem = WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL
                              ? "the verifier ran out of CPU time"
                              : "the verifier ended on signal " + std::to_string(WTERMSIG(status));
        return outcome;
    }
    const auto line = answer.find('\n');
    // Only the first line counts; without a newline, find gives npos and substr takes the whole
    // text.
    outcome.answer = json::parse(answer.substr(0, line), nullptr, false);
    if (!outcome.answer.is_object()) {
        outcome.problem =
            "the verifier gave no answer (exit " + std::to_string(WEXITSTATUS(status)) + ")";
        outcome.answer = json::object();
        return outcome;
    }
    outcome.answer["cpuSeconds"] = std::round(cpuSeconds * 1000.0) / 1000.0;
    const json& a = outcome.answer;
    // Taken before the checks below, so the status of a rejected replay shows its score too.
    if (a.contains("score") && a["score"].is_number_integer())
        outcome.score = a["score"].get<int64_t>();
    // A replay must pass every check in this chain. The defaults for absent fields all fail: no
    // "ok" counts as false, no "seedGiven" as true and no "startScore" as -1.
    if (WEXITSTATUS(status) != 0 || a.value("ok", false) != true)
        outcome.problem = a.value(
            "problem", a.value("error", std::string("the replay does not play to its end")));
    else if (a.value("player", std::string()) != id)
        outcome.problem = "the replay is another player's game";
    else if (a.value("seedGiven", true))
        outcome.problem = "the replay was dealt by a chosen seed";
    else if (a.value("startScore", int64_t(-1)) != 0)
        outcome.problem = "the game does not start in the replay (it continues a stored board)";
    else
        outcome.proved = true;
    return outcome;
}

}  // namespace server
