/*
 * Stands between a client and a loopback server so that a test can lose or replace chosen answers.
 * One thread polls the listening socket and both ends of each connection pair, and moves bytes as
 * they arrive. A marker in the client's bytes uses up one allowed drop, then either flags the pair
 * for its next answer or sends the canned text at once. That thread alone touches the pairs and
 * the drop budget while it runs; the test reads an atomic count.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace platform::test_support {

/// A TCP proxy on 127.0.0.1 in front of a server: it passes everything through, except that
/// the answers to the first `drops` requests whose text holds `marker` never come back: the
/// server has done the work, and the client sees its connection close. With a canned answer
/// those requests never reach the server and get that answer instead (a failing service).
class AnswerDroppingProxy {
  public:
    AnswerDroppingProxy(int upstreamPort, std::string marker, int drops, std::string canned = {})
        : upstream_(upstreamPort),
          marker_(std::move(marker)),
          drops_(drops),
          canned_(std::move(canned)) {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        // Port 0 lets the system choose a free port; getsockname then reads the chosen one back
        // for Url().
        sockaddr_in addr = Loopback(0);
        bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(listen_, 64);
        socklen_t len = sizeof addr;
        getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~AnswerDroppingProxy() {
        // The thread must have ended before the sockets are closed, because its loop uses both the
        // listener and the pairs.
        stop_ = true;
        thread_.join();
        close(listen_);
        for (auto& p : pairs_) p.Close();
    }
    AnswerDroppingProxy(const AnswerDroppingProxy&) = delete;
    AnswerDroppingProxy& operator=(const AnswerDroppingProxy&) = delete;

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    /// Answers dropped so far.
    int Dropped() const { return dropped_; }

  private:
    struct Pair {
        int client = -1, server = -1;
        bool dropNextAnswer = false;
        void Close() {
            if (client >= 0) close(client);
            if (server >= 0) close(server);
            client = server = -1;
        }
    };

    static sockaddr_in Loopback(int port) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return addr;
    }

    void Run() {
        while (!stop_) {
            std::vector<pollfd> fds{{listen_, POLLIN, 0}};
            for (auto& p : pairs_) {
                fds.push_back({p.client, POLLIN, 0});
                fds.push_back({p.server, POLLIN, 0});
            }
            // The 20 ms limit lets the loop see stop_ even when no socket has anything to say.
            if (poll(fds.data(), fds.size(), 20) <= 0) continue;
            if (fds[0].revents & POLLIN) Accept();
            // A pair accepted just above has no entries in fds yet, so the second condition leaves
            // it for the next round. With one older pair fds holds 3 entries: i = 0 passes (2 < 3)
            // and i = 1 stops (4 < 3).
            for (size_t i = 0; i < pairs_.size() && 1 + 2 * i + 1 < fds.size(); ++i) {
                Pair& p = pairs_[i];
                if (fds[1 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR)) FromClient(p);
                // FromClient may have closed the pair a moment ago, which sets server to -1; its
                // old poll result must not be used then.
                if (p.server >= 0 && fds[2 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR))
                    FromServer(p);
            }
            std::erase_if(pairs_, [](const Pair& p) { return p.client < 0; });
        }
    }

    void Accept() {
        Pair p;
        p.client = accept(listen_, nullptr, nullptr);
        if (p.client < 0) return;
        p.server = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr = Loopback(upstream_);
        if (connect(p.server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            p.Close();
            return;
        }
        pairs_.push_back(p);
    }

    void FromClient(Pair& p) {
        char buffer[16384];
        const ssize_t n = recv(p.client, buffer, sizeof buffer, 0);
        if (n <= 0) return p.Close();
        if (drops_ > 0 && std::string(buffer, size_t(n)).find(marker_) != std::string::npos) {
            --drops_;
            if (!canned_.empty()) {
                send(p.client, canned_.data(), canned_.size(), MSG_NOSIGNAL);
                ++dropped_;
                return p.Close();
            }
            // The request still goes upstream, so the server does its work before the answer is
            // lost.
            p.dropNextAnswer = true;
        }
        send(p.server, buffer, size_t(n), MSG_NOSIGNAL);
    }

    void FromServer(Pair& p) {
        char buffer[16384];
        const ssize_t n = recv(p.server, buffer, sizeof buffer, 0);
        if (n <= 0 || p.dropNextAnswer) {
            if (p.dropNextAnswer) ++dropped_;
            return p.Close();
        }
        send(p.client, buffer, size_t(n), MSG_NOSIGNAL);
    }

    int upstream_;
    std::string marker_;
    int drops_;
    std::string canned_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> dropped_{0};
    std::vector<Pair> pairs_;
    std::thread thread_;
};

}  // namespace platform::test_support
