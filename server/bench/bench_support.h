#pragma once

// What both benchmark programs need: seeded players, and real redis-server and
// cube-toss-server processes on loopback. Nothing here is used by the server itself.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace bench {

/// The secret every seeded player signs in with (the store keeps its hash only).
inline const std::string kSeedSecret(64, 'a');

inline std::string PlayerId(int64_t i) {
    return "p" + std::to_string(i);
}

/// n players with scores spread over many values and some ties.
inline std::vector<std::pair<std::string, nlohmann::json>> Players(int64_t n, unsigned seed = 1) {
    std::mt19937_64 random(seed);
    std::vector<std::pair<std::string, nlohmann::json>> players;
    players.reserve(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i)
        players.emplace_back(PlayerId(i),
                             nlohmann::json{{"name", "player " + std::to_string(i)},
                                            {"score", static_cast<int64_t>(random() % 2000000)},
                                            {"userId", PlayerId(i)},
                                            {"lastUpdateTime", std::to_string(1700000000000 + i)},
                                            {"clientVersion", 10},
                                            {"flag", static_cast<int>(random() % 184)}});
    return players;
}

inline std::string TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cube-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    return pattern;
}

inline int FreePort() {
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

/// A child process, killed when this goes away. firstLine: what it printed first, when asked.
class Child {
  public:
    Child(std::vector<std::string> argv, bool readFirstLine) {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 1);
            std::vector<char*> args;
            for (auto& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        close(fds[1]);
        if (readFirstLine) {
            char c;
            while (read(fds[0], &c, 1) == 1 && c != '\n') firstLine_ += c;
        }
        close(fds[0]);
    }
    ~Child() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    const std::string& FirstLine() const { return firstLine_; }

  private:
    pid_t pid_ = -1;
    std::string firstLine_;
};

/// redis-server on a free port; AOF with a sync a second, as server/README.md advises.
class Redis {
  public:
    Redis()
        : dir_(TempDir()),
          port_(FreePort()),
          child_({"redis-server", "--port", std::to_string(port_), "--bind", "127.0.0.1", "--dir",
                  dir_, "--save", "", "--appendonly", "yes", "--appendfsync", "everysec",
                  "--logfile", dir_ + "/redis.log"},
                 false) {
        for (int i = 0; i < 500; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(static_cast<uint16_t>(port_));
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const bool up = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
            close(fd);
            if (up) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        throw std::runtime_error("redis-server did not start");
    }
    ~Redis() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    int Port() const { return port_; }

  private:
    std::string dir_;
    int port_;
    Child child_;
};

}  // namespace bench
