#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "router.h"

namespace server {

struct ServerOptions {
    std::string host = "127.0.0.1";
    uint16_t port = 8790;  ///< 0 picks a free port
    int threads = 8;       ///< answer requests that never wait (reads)
    /// Answer writes and registrations, which wait for their commit: enough that a whole group
    /// of writes shares one commit while the request threads go on answering reads.
    int waitThreads = 128;
    size_t maxBodyBytes = 16 * 1024;
    /// The larger body a replay upload (PUT /replay/...) may have; 0: no larger than the rest.
    size_t maxReplayBytes = 0;
    size_t maxHeaderBytes = 8 * 1024;
    /// A whole request, from the first byte awaited to the last, must arrive within this
    /// (also the keep-alive idle limit): a slow client cannot hold a connection.
    std::chrono::milliseconds readTimeout{10000};
    size_t maxConnections = 1024;
    /// Connections one peer address may hold at once (0: no cap), so that one client holding
    /// many slow connections cannot take the room everyone else needs.
    size_t maxConnectionsPerAddress = 64;
    std::string certFile, keyFile;  ///< both set: TLS
    bool accessLog = true;
    std::chrono::milliseconds drainTimeout{10000};
};

/// HTTP/1.1 (or HTTPS) on Boost.Beast: asynchronous sessions on a few threads, size caps,
/// timeouts, a connection cap, an access log without secrets, and a graceful drain on SIGTERM
/// (no new connections; requests in flight are answered; idle connections close).
class HttpServer {
  public:
    /// Binds at once; throws std::runtime_error when it cannot.
    HttpServer(const ServerOptions& options, const Router& router, std::function<void()> onReload);
    ~HttpServer();

    uint16_t Port() const;
    /// Serves until SIGTERM or SIGINT has drained the server.
    void Run();

  private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace server
