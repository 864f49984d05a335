#pragma once

// Real server and redis-server processes on loopback, for the tests and the benchmarks.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace server_test {

/// A temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

/// A port that was free a moment ago (for redis-server, which cannot report the one it took).
int FreePort();

/// The real cube-toss-server binary on 127.0.0.1 and a port of its own choosing.
class ServerProcess {
  public:
    /// Starts the server with these options added to --port 0 and the test geoip files; waits
    /// for its "listening" line.
    explicit ServerProcess(std::vector<std::string> options);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int Port() const { return port_; }
    pid_t Pid() const { return pid_; }
    void Signal(int signal) const;
    /// Waits for the process to end; its exit code, or -1 when it did not end in time.
    int Wait(std::chrono::milliseconds limit = std::chrono::seconds(10));
    /// Everything it wrote to standard error so far.
    std::string Stderr() const;

  private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string stderrPath_;
    bool ended_ = false;
};

/// A real redis-server on a free local port in a temporary folder.
class RedisProcess {
  public:
    /// port 0: a free one. appendOnly: an append-only file synced every second, as a
    /// production setup keeps it, instead of no persistence at all.
    explicit RedisProcess(int port = 0, bool appendOnly = false);
    ~RedisProcess();
    void Stop();
    /// SIGSTOP freezes it (it holds its connections and answers nothing), SIGCONT thaws it.
    void Signal(int signal) const;
    int Port() const { return port_; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

  private:
    TempDir dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace server_test
