/*
 * Starts the server binary as a child process, learns its port from the first line it prints, and
 * kills it when the object goes. The constructor blocks until that line arrives or the child ends,
 * so Port() and Url() are usable as soon as it returns. PumpUntil runs net::Pump() on the calling
 * thread until a condition holds or its time is up.
 */
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/http_client.h"

namespace platform::test_support {

/// The real cube-toss-server on 127.0.0.1: an ephemeral port unless one is given (to bring a
/// server back where a client expects it), its store in dataDir.
class LiveServer {
  public:
    explicit LiveServer(const std::string& dataDir, int port = 0,
                        std::vector<std::string> extra = {}) {
        std::vector<std::string> argv{
            CUBE_SERVER_BIN, "--port", std::to_string(port), "--data-dir", dataDir,
            "--write-rate",  "0",      "--read-rate",        "0",          "--no-access-log"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 1);
            std::vector<char*> args;
            for (auto& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            execv(args[0], args.data());
            // A failed execv ends here and closes the pipe, so the parent reads an empty line and
            // throws; _exit skips the exit handlers copied from the test process.
            _exit(127);
        }
        // The parent's own write end has to go, or read would never see the end of the pipe when
        // the child dies early.
        close(fds[1]);
        std::string line;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') line += c;
        close(fds[0]);
        const size_t colon = line.rfind(':');
        if (line.rfind("listening on", 0) != 0 || colon == std::string::npos)
            throw std::runtime_error("cube-toss-server did not start: " + line);
        port_ = std::stoi(line.substr(colon + 1));
    }
    ~LiveServer() { Stop(); }
    LiveServer(const LiveServer&) = delete;
    LiveServer& operator=(const LiveServer&) = delete;

    void Stop() {
        // After Stop() pid_ is -1, and kill(-1, SIGKILL) would reach every process this user may
        // signal.
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    int Port() const { return port_; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};

/// Frames as the game runs them: pump the network, then wait a little; until done() or 10 s.
inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        platform::net::Pump();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

}  // namespace platform::test_support
