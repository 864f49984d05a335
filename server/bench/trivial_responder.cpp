// The load benchmark's anchor: the least an HTTP/1.1 server on Asio can do per request. It reads
// a request head (and a Content-Length body, so PUTs work), ignores what it asked, and writes one
// fixed answer of the given body size; keep-alive, one io_context per thread. Whatever our
// server does beyond this is its own cost. Built with the benchmarks, started by
// cube-toss-server-load:
//   cube-toss-server-anchor --body-bytes N [--threads 8]
// It prints "listening on http://127.0.0.1:PORT" and serves until killed.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

/// Content-Length of a request head, 0 when it has none.
size_t ContentLength(std::string_view head) {
    constexpr std::string_view kName = "content-length:";
    for (size_t at = head.find("\r\n"); at != std::string_view::npos;
         at = head.find("\r\n", at + 2)) {
        const std::string_view line = head.substr(at + 2, kName.size());
        if (line.size() < kName.size()) break;
        bool same = true;
        for (size_t i = 0; i < kName.size() && same; ++i)
            same = (line[i] | 0x20) == kName[i] || line[i] == kName[i];
        if (same) return std::strtoul(head.data() + at + 2 + kName.size(), nullptr, 10);
    }
    return 0;
}

class Connection : public std::enable_shared_from_this<Connection> {
  public:
    Connection(tcp::socket socket, const std::string& answer)
        : socket_(std::move(socket)), answer_(answer) {}

    void Read() {
        buffer_.resize(used_ + 4096);
        socket_.async_read_some(
            asio::buffer(buffer_.data() + used_, 4096),
            [self = shared_from_this()](boost::system::error_code ec, size_t n) {
                if (ec) return;
                self->used_ += n;
                self->Answer();
            });
    }

  private:
    // Answers every whole request in the buffer (a client may pipeline), then reads on.
    void Answer() {
        size_t answers = 0, start = 0;
        for (;;) {
            const std::string_view data(buffer_.data() + start, used_ - start);
            const size_t end = data.find("\r\n\r\n");
            if (end == std::string_view::npos) break;
            const size_t whole = end + 4 + ContentLength(data.substr(0, end));
            if (whole > data.size()) break;
            start += whole;
            ++answers;
        }
        buffer_.erase(0, start);
        used_ -= start;
        if (answers == 0) return Read();
        out_.clear();
        for (size_t i = 0; i < answers; ++i) out_ += answer_;
        asio::async_write(socket_, asio::buffer(out_),
                          [self = shared_from_this()](boost::system::error_code ec, size_t) {
                              if (!ec) self->Read();
                          });
    }

    tcp::socket socket_;
    const std::string& answer_;
    std::string buffer_, out_;
    size_t used_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    size_t bodyBytes = 2;
    int threads = 8;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--body-bytes")
            bodyBytes = std::strtoul(argv[i + 1], nullptr, 10);
        else if (a == "--threads")
            threads = std::max(1, std::atoi(argv[i + 1]));
    }
    const std::string body(bodyBytes, 'x');
    const std::string answer =
        "HTTP/1.1 200 OK\r\nServer: anchor\r\nContent-Type: application/json; charset=utf-8\r\n"
        "Cache-Control: no-store\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;

    std::vector<std::unique_ptr<asio::io_context>> loops;
    for (int i = 0; i < threads; ++i) loops.push_back(std::make_unique<asio::io_context>(1));
    tcp::acceptor acceptor(*loops[0], tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    std::printf("listening on http://127.0.0.1:%u\n", acceptor.local_endpoint().port());
    std::fflush(stdout);

    size_t next = 0;
    std::function<void()> accept = [&] {
        acceptor.async_accept(*loops[next++ % loops.size()],
                              [&](boost::system::error_code ec, tcp::socket socket) {
                                  if (ec) return;
                                  socket.set_option(tcp::no_delay(true));
                                  std::make_shared<Connection>(std::move(socket), answer)->Read();
                                  accept();
                              });
    };
    accept();
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
    for (auto& loop : loops) work.push_back(asio::make_work_guard(*loop));
    std::vector<std::thread> running;
    for (size_t i = 1; i < loops.size(); ++i) running.emplace_back([&, i] { loops[i]->run(); });
    loops[0]->run();
    for (auto& t : running) t.join();
}
