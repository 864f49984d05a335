#pragma once

// Plain sockets on 127.0.0.1 for the small fake services of the tests and benchmarks.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace loopback {

/// A socket listening on 127.0.0.1 at a port of the system's choosing, which goes to `port`.
inline int Listen(int& port, int backlog = 8) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd, backlog);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

/// A port nothing listens on any more: connecting to it is refused.
inline int ClosedPort() {
    int port = 0;
    close(Listen(port));
    return port;
}

/// Reads a request up to the end of its head (or until the client stops sending).
inline std::string ReadRequestHead(int client) {
    std::string request;
    char buf[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = read(client, buf, sizeof buf);
        if (n <= 0) break;
        request.append(buf, size_t(n));
    }
    return request;
}

}  // namespace loopback
