/*
 * Runs real server and redis-server children for the tests and ties each one's life to a C++
 * object. Spawn forks and executes both. The server picks its own port and prints it down a pipe,
 * which the constructor reads; Redis is given a port and polled until it answers with this
 * object's own folder. Standard error goes to a file, so it can be read while the child runs or
 * after. Destructors use SIGKILL, so a test that wants an orderly end must send the signal and
 * call Wait itself.
 */
#include "processes.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace server_test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cube-server-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// Port 0 in the zeroed address lets the kernel choose, and getsockname tells which it chose.
// Closing the socket gives the port up again, which is why RedisProcess tries more than once.
int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

namespace {

// Returns the child's pid, or -1 when fork fails. A negative stdoutFd leaves the child on the
// test's own standard output.
pid_t Spawn(const std::vector<std::string>& argv, int stdoutFd, const std::string& stderrPath) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (stdoutFd >= 0) dup2(stdoutFd, 1);
        const int err = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err >= 0) dup2(err, 2);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only when execvp fails. _exit skips the exit handlers and stream flushes
        // inherited from the test process.
        _exit(127);
    }
    return pid;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

ServerProcess::ServerProcess(std::vector<std::string> options) {
    static int counter = 0;
    stderrPath_ =
        (std::filesystem::temp_directory_path() /
         ("cube-server-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".err"))
            .string();
    std::vector<std::string> argv{CUBE_SERVER_BIN,
                                  "--port",
                                  "0",
                                  "--geoip",
                                  CUBE_SERVER_TEST_DATA "/geoip",
                                  "--geoip6",
                                  CUBE_SERVER_TEST_DATA "/geoip6"};
    argv.insert(argv.end(), options.begin(), options.end());
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    pid_ = Spawn(argv, pipeFds[1], stderrPath_);
    // While the parent keeps a write end open, read never reports end of file, and a server that
    // died before printing its line would hang the loop below.
    close(pipeFds[1]);
    std::string line;
    char c;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n') line += c;
    close(pipeFds[0]);  // later output goes nowhere; the server does not print more to stdout
    const size_t colon = line.rfind(':');
    if (line.rfind("listening on", 0) != 0 || colon == std::string::npos)
        throw std::runtime_error("the server did not start: " + line + "\n" + Stderr());
    port_ = std::atoi(line.c_str() + colon + 1);
}

ServerProcess::~ServerProcess() {
    // A child already reaped by Wait must not be signalled: its pid may belong to another process
    // by now.
    if (!ended_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove(stderrPath_, ignored);
}

void ServerProcess::Signal(int signal) const {
    kill(pid_, signal);
}

// Polls every 10 ms. Death by a signal gives 128 plus its number, so SIGKILL gives 137. After a
// timeout the child is left as it is and can be waited for again.
int ServerProcess::Wait(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            ended_ = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

std::string ServerProcess::Stderr() const {
    return ReadFile(stderrPath_);
}

namespace {

/// What a Redis on port answers to CONFIG GET dir: its folder, to tell ours from another's.
/// Empty while nothing answers there.
std::string RedisDir(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    const char ask[] = "CONFIG GET dir\r\n";
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        write(fd, ask, sizeof ask - 1) == static_cast<ssize_t>(sizeof ask - 1)) {
        // A listener may accept and then stay silent; after a second read fails, and the caller
        // can poll again.
        timeval limit{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        char buffer[4096];
        // *2, $3, dir, $n, the folder: five lines
        while (std::count(answer.begin(), answer.end(), '\n') < 5) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            answer.append(buffer, static_cast<size_t>(n));
        }
    }
    close(fd);
    return answer;
}

}  // namespace

RedisProcess::RedisProcess(int port, bool appendOnly) {
    // A port found free may be taken by another test's Redis before ours binds it: ours then
    // exits, and the other answers on that port. Only our own folder in the answer will do.
    const std::string folder = std::filesystem::canonical(dir_.Path()).string();
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = port ? port : FreePort();
        pid_ = Spawn({"redis-server", "--port", std::to_string(port_), "--bind", "127.0.0.1",
                      "--dir", dir_.Path(), "--save", "", "--appendonly", appendOnly ? "yes" : "no",
                      "--appendfsync", "everysec", "--logfile", dir_.Path() + "/redis.log"},
                     -1, dir_.Path() + "/redis.log");
        for (int i = 0; i < 500; ++i) {
            const std::string dir = RedisDir(port_);
            // The line end in the match keeps out a folder whose name only starts with ours.
            if (dir.find(folder + "\r\n") != std::string::npos) return;
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {  // ours could not take the port
                pid_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Stop();
        if (port) break;
    }
    throw std::runtime_error("redis-server did not start (is it installed? is its port taken?)");
}

RedisProcess::~RedisProcess() {
    Stop();
}

void RedisProcess::Signal(int signal) const {
    // With pid -1, kill would signal every process the user is allowed to signal.
    if (pid_ > 0) kill(pid_, signal);
}

// SIGKILL also ends a Redis frozen by SIGSTOP. With pid_ back at -1 a second call, such as the
// destructor's, does nothing.
void RedisProcess::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

}  // namespace server_test
