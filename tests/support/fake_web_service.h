/*
 * One background thread accepts connections in turn, records each path, waits while answers are
 * held, then calls the test's function and replies. The test's thread shares the path list with it
 * under a mutex and the two flags as atomics. Because requests are served one at a time, a held
 * one also keeps later ones waiting.
 */
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "loopback.h"

/// A web service on 127.0.0.1 whose answers a test writes: each GET's path goes to `answer`,
/// which gives the status and the body. It remembers the paths asked for, and can hold its
/// answers back until the test lets them go (a slow service, deterministically).
class FakeWebService {
  public:
    using Answer = std::function<std::pair<int, std::string>(const std::string& path)>;

    explicit FakeWebService(Answer answer) : answer_(std::move(answer)) {
        // Listening comes before the thread starts, so `port_` is settled and Url() works as soon
        // as the object exists.
        listen_ = loopback::Listen(port_);
        thread_ = std::thread([this] { Serve(); });
    }
    ~FakeWebService() {
        held_ = false;
        stop_ = true;
        // Wakes a thread blocked in accept, which then fails and ends Serve(); the join must come
        // before the members it uses go.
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
            const std::string request = loopback::ReadRequestHead(client);
            // For "GET /a HTTP/1.1" start is 4 and the path "/a"; an empty request gives npos + 1
            // = 0 and an empty path.
            const size_t start = request.find(' ') + 1;
            const std::string path = request.substr(start, request.find(' ', start) - start);
            {
                // Recorded before the hold, so a test can see in Paths() that a request has
                // arrived while its answer is still held.
                std::lock_guard lock(mutex_);
                paths_.push_back(path);
            }
            while (held_ && !stop_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // Runs on the server thread with the mutex released, so `answer_` may itself call
            // Paths().
            const auto [status, body] = answer_(path);
            const std::string reply =
                "HTTP/1.1 " + std::to_string(status) +
                " X\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
                "\r\nConnection: close\r\n\r\n" + body;
            [[maybe_unused]] const ssize_t sent = write(client, reply.data(), reply.size());
            close(client);
        }
    }

    Answer answer_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> held_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> paths_;
    std::thread thread_;
};
