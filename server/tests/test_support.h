#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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
    /// port 0: a free one.
    explicit RedisProcess(int port = 0);
    ~RedisProcess();
    void Stop();
    int Port() const { return port_; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

  private:
    TempDir dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

struct HttpAnswer {
    int status = 0;  ///< 0: no answer (the connection failed or closed)
    std::string body;
    std::map<std::string, std::string> headers;  ///< names in lower case
    nlohmann::json Json() const { return nlohmann::json::parse(body, nullptr, false); }
};

/// One request on its own connection, with a 5 s limit.
HttpAnswer Send(int port, const std::string& method, const std::string& target,
                const std::string& body = "",
                const std::map<std::string, std::string>& headers = {});

/// A signed-in device: its id and the header that proves it.
struct Device {
    std::string id;
    std::string secret;
    std::map<std::string, std::string> Auth() const;
};

/// Registers id (percent-encoding it); fails the test when the server refuses.
Device Register(int port, const std::string& id);

std::string PercentEncode(const std::string& text);

/// A plain socket to the server, for clients that misbehave on purpose.
class RawConnection {
  public:
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return connected_; }
    bool Write(const std::string& bytes);
    /// Reads until the server closes the connection or the limit passes.
    std::string ReadUntilClosed(std::chrono::milliseconds limit);
    /// Reads one whole answer (head and Content-Length body), or what came within the limit.
    std::string ReadAnswer(std::chrono::milliseconds limit = std::chrono::seconds(5));
    bool ClosedByPeer() const { return closedByPeer_; }

  private:
    int fd_ = -1;
    bool connected_ = false;
    bool closedByPeer_ = false;
};

}  // namespace server_test
