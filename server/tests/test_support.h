#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "processes.h"

namespace server_test {

struct HttpAnswer {
    int status = 0;  ///< 0: no answer (the connection failed or closed)
    std::string body;
    std::map<std::string, std::string> headers;  ///< names in lower case
    nlohmann::json Json() const { return nlohmann::json::parse(body, nullptr, false); }
};

/// One request on its own connection, answered within limit (status 0 when not).
HttpAnswer Send(int port, const std::string& method, const std::string& target,
                const std::string& body = "",
                const std::map<std::string, std::string>& headers = {},
                std::chrono::milliseconds limit = std::chrono::seconds(5));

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
    /// from: the local address to connect from (any of 127.0.0.0/8 reaches the server).
    explicit RawConnection(int port, const char* from = nullptr);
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
    /// Looks without waiting whether the server has closed the connection by now.
    bool ClosedByPeerNow();

  private:
    int fd_ = -1;
    bool connected_ = false;
    bool closedByPeer_ = false;
};

}  // namespace server_test
