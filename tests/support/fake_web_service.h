#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "loopback.h"

/// A web service on 127.0.0.1 whose answers a test writes: each request's path goes to
/// `answer`, which gives the status and the body (and, in a Reply, header lines of its own).
/// It remembers the paths asked for, and can hold its answers back until the test lets them go
/// (a slow service, deterministically).
class FakeWebService {
  public:
    struct Reply {
        int status = 200;
        std::string body;
        std::string headers;  ///< extra lines, each ending in "\r\n": "Retry-After: 5\r\n"
    };
    using Answer = std::function<std::pair<int, std::string>(const std::string& path)>;
    using FullAnswer = std::function<Reply(const std::string& path)>;

    explicit FakeWebService(Answer answer)
        : FakeWebService(FullAnswer([answer = std::move(answer)](const std::string& path) {
              auto [status, body] = answer(path);
              return Reply{status, std::move(body), {}};
          })) {}
    explicit FakeWebService(FullAnswer answer) : answer_(std::move(answer)) {
        listen_ = loopback::Listen(port_);
        thread_ = std::thread([this] { Serve(); });
    }
    ~FakeWebService() {
        held_ = false;
        stop_ = true;
        shutdown(listen_, SHUT_RDWR);
        close(listen_);
        thread_.join();
    }
    FakeWebService(const FakeWebService&) = delete;
    FakeWebService& operator=(const FakeWebService&) = delete;

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::vector<std::string> Paths() const {
        std::lock_guard lock(mutex_);
        return paths_;
    }
    void Hold() { held_ = true; }
    void Release() { held_ = false; }

  private:
    void Serve() {
        while (!stop_) {
            const int client = accept(listen_, nullptr, nullptr);
            if (client < 0) return;
            const std::string request = ReadRequest(client);
            const size_t start = request.find(' ') + 1;
            const std::string path = request.substr(start, request.find(' ', start) - start);
            {
                std::lock_guard lock(mutex_);
                paths_.push_back(path);
            }
            while (held_ && !stop_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const Reply answer = answer_(path);
            const std::string reply = "HTTP/1.1 " + std::to_string(answer.status) +
                                      " X\r\nContent-Type: text/plain\r\nContent-Length: " +
                                      std::to_string(answer.body.size()) + "\r\n" + answer.headers +
                                      "Connection: close\r\n\r\n" + answer.body;
            [[maybe_unused]] const ssize_t sent = write(client, reply.data(), reply.size());
            close(client);
        }
    }

    /// The head and as much body as Content-Length says: a reply before the whole body is
    /// read would reset the connection under the client.
    static std::string ReadRequest(int client) {
        std::string request = loopback::ReadRequestHead(client);
        const size_t headEnd = request.find("\r\n\r\n");
        if (headEnd == std::string::npos) return request;
        std::string lower = request.substr(0, headEnd);
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        constexpr std::string_view kField = "\r\ncontent-length:";
        const size_t field = lower.find(kField);
        if (field == std::string::npos) return request;
        const size_t length = std::stoul(lower.substr(field + kField.size()));
        char buf[4096];
        while (request.size() < headEnd + 4 + length) {
            const ssize_t n = read(client, buf, sizeof buf);
            if (n <= 0) break;
            request.append(buf, size_t(n));
        }
        return request;
    }

    FullAnswer answer_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> held_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> paths_;
    std::thread thread_;
};
