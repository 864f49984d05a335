/*
 * Talks to a server on the loopback address in two ways. Send makes a complete HTTP request on a
 * new connection and turns an exception into status 0, so tests compare statuses instead of
 * catching errors. Register uses it to obtain a secret, which Device::Auth then turns into the
 * header for later requests. RawConnection holds one bare socket instead, and its reading methods
 * loop over short receive timeouts until their own deadline.
 */
#include "test_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace server_test {

namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;

HttpAnswer Send(int port, const std::string& method, const std::string& target,
                const std::string& body, const std::map<std::string, std::string>& headers,
                std::chrono::milliseconds limit) {
    HttpAnswer answer;
    try {
        boost::asio::io_context io;
        beast::tcp_stream stream(io);
        stream.expires_after(limit);
        stream.connect(
            tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(port)));
        http::request<http::string_body> req(http::string_to_verb(method), target, 11);
        // A method Beast doesn't know maps to unknown; setting the text again sends it as the
        // caller wrote it.
        if (req.method() == http::verb::unknown) req.method_string(method);
        req.set(http::field::host, "127.0.0.1");
        for (const auto& [name, value] : headers) req.set(name, value);
        req.body() = body;
        // Derives Content-Length from the body, so it must follow the assignment above.
        req.prepare_payload();
        http::write(stream, req);
        beast::flat_buffer buffer;
        http::response_parser<http::string_body> parser;
        // Raised above Beast's default, so that a large answer isn't reported as a failed request.
        parser.body_limit(64 * 1024 * 1024);
        http::read(stream, buffer, parser);
        auto& res = parser.get();
        answer.status = res.result_int();
        answer.body = res.body();
        // When a header name occurs more than once, the last value stays.
        for (const auto& field : res) {
            std::string name(field.name_string());
            for (auto& ch : name) ch = static_cast<char>(std::tolower(ch));
            answer.headers[name] = std::string(field.value());
        }
    } catch (const std::exception&) {
        answer.status = 0;
    }
    return answer;
}

std::map<std::string, std::string> Device::Auth() const {
    // Encoding the id keeps the separator unambiguous: "a:b" becomes a%3Ab, so the first colon is
    // the one before the secret.
    return {{"Authorization", "Device " + PercentEncode(id) + ":" + secret}};
}

Device Register(int port, const std::string& id) {
    const HttpAnswer a = Send(port, "POST", "/register/" + PercentEncode(id));
    // EXPECT, since ASSERT can't be used in a function that returns a value. After a refusal the
    // caller still gets a Device, with an empty secret if none came.
    EXPECT_EQ(a.status, 201) << a.body;
    const auto j = a.Json();
    return {id, j.is_object() ? j.value("secret", "") : ""};
}

std::string PercentEncode(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: a negative char would give a negative index into kHex. A slash,
    // 0x2F, becomes %2F through its two halves 2 and 15; a dot is encoded too.
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace server_test

namespace server_test {

RawConnection::RawConnection(int port, const char* from) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    if (from) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        // Without the wanted local address no connection is tried, and Connected() stays false.
        if (bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) return;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    // 200000 microseconds: recv returns after 0.2 s without data, which lets the read loops look
    // at their deadline.
    timeval tv{0, 200000};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

RawConnection::~RawConnection() {
    close(fd_);
}

bool RawConnection::Write(const std::string& bytes) {
    // MSG_NOSIGNAL makes a write to a closed connection return an error instead of killing the
    // test process with SIGPIPE. A partial send also counts as failure.
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
}

std::string RawConnection::ReadUntilClosed(std::chrono::milliseconds limit) {
    std::string text;
    const auto end = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    while (std::chrono::steady_clock::now() < end) {
        const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        if (n > 0) {
            text.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            // End of stream or a real error; a mere timeout gives EAGAIN and the loop goes on.
            closedByPeer_ = true;
            break;
        }
    }
    return text;
}

bool RawConnection::ClosedByPeerNow() {
    char byte;
    // Peeking leaves the byte for a later read. Unread data hides a close, since recv then returns
    // 1.
    const ssize_t n = recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) closedByPeer_ = true;
    return closedByPeer_;
}

std::string RawConnection::ReadAnswer(std::chrono::milliseconds limit) {
    std::string text;
    const auto end = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    while (std::chrono::steady_clock::now() < end) {
        const size_t head = text.find("\r\n\r\n");
        if (head != std::string::npos) {
            const size_t at = text.find("Content-Length: ");
            // 16 is the length of "Content-Length: ", matched in exactly this spelling; without it
            // the body counts as empty.
            const size_t length = at == std::string::npos ? 0 : std::stoul(text.substr(at + 16));
            // The head ends 4 bytes after its position: with head at 100 and a length of 20, the
            // answer is whole at 124 bytes.
            if (text.size() >= head + 4 + length) return text;
        }
        const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        if (n > 0)
            text.append(buffer, static_cast<size_t>(n));
        else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            break;
    }
    return text;
}

}  // namespace server_test
