/*
 * Serves the router over HTTP or TLS. One io_context accepts connections and handles signals and
 * timers, and hands each admitted socket to one of several loops, each run by a single thread. A
 * Session reads a request, asks the router on its own loop or on the waiting pool, writes the
 * answer and then reads again or closes. Shared holds the counters, limits and session set that
 * the threads have in common. SIGTERM or SIGINT starts a drain, and Run returns once the
 * connections are gone or the deadline has passed.
 */
#include "http_server.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <nlohmann/json.hpp>

#include "json_response.h"
#include "server_log.h"
#include "tree_path.h"

namespace server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

namespace {

using Clock = std::chrono::steady_clock;

/// A session's view of the server: what every connection shares.
struct Shared {
    // Refers to the copy of the options inside Impl, which is declared before shared there, so it
    // is built first and destroyed later.
    const ServerOptions& options;
    const Router& router;
    std::atomic<bool> draining{false};
    std::atomic<size_t> connections{0};
    std::mutex perAddressMutex;
    std::unordered_map<std::string, size_t> perAddress;  // open connections by peer address

    /// Takes a place for one more connection from address; false when it has none left.
    bool TakePlace(const std::string& address) {
        const size_t cap = options.maxConnectionsPerAddress;
        if (cap == 0) return true;
        std::lock_guard lock(perAddressMutex);
        // A new address starts at 0, which is below any cap that gets this far, so a refusal
        // leaves no empty entry behind. With a cap of 2, the first two calls raise held to 1 and 2
        // and the third returns false.
        size_t& held = perAddress[address];
        if (held >= cap) return false;
        ++held;
        return true;
    }
    void GivePlaceBack(const std::string& address) {
        if (options.maxConnectionsPerAddress == 0) return;
        std::lock_guard lock(perAddressMutex);
        const auto it = perAddress.find(address);
        // The entry goes with its last connection, so the map does not grow with every address
        // ever seen.
        if (it != perAddress.end() && --it->second == 0) perAddress.erase(it);
    }
    std::mutex sessionsMutex;
    std::set<std::shared_ptr<void>> sessions;    // kept only to reach them when draining
    std::unique_ptr<asio::thread_pool> waiting;  // answers the requests that wait for a commit
};

// Measures from the start that OnRead took, so the time covers the router and the wait for the
// pool but neither reading the request nor sending the answer. Milliseconds keep two decimals:
// 1.23456 is logged as 1.23.
void WriteAccessLog(const Request& request, int status, size_t bytes, Clock::time_point start) {
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // The path only: no query string, no header, so no secret can reach the log.
    const nlohmann::json line{{"peer", request.peer},
                              {"method", std::string(http::to_string(request.method))},
                              {"path", std::string(PathOnly(request.target))},
                              {"status", status},
                              {"bytes", bytes},
                              {"ms", std::round(ms * 100) / 100}};
    // The target comes from the client and may hold invalid UTF-8, on which dump would throw by
    // default; replace writes a substitute character instead.
    LogLine("access", line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// One connection, over a plain or a TLS stream. Each pending handler holds a shared_ptr to the
// session, and the shared set holds another until Close, so the object lives until its last
// handler is gone. Its own fields are touched on its loop's thread alone, which is why they need
// no lock.
template <class Stream>
class Session : public std::enable_shared_from_this<Session<Stream>> {
  public:
    Session(Stream stream, Shared& shared, std::string peer)
        : stream_(std::move(stream)), shared_(shared), peer_(std::move(peer)) {}
    // The places are freed here and not in Close, so a closed session whose handler is still
    // pending counts as open, and a drain waits for it.
    ~Session() {
        shared_.GivePlaceBack(peer_);
        --shared_.connections;
    }

    void Start() {
        if constexpr (kTls) {
            beast::get_lowest_layer(stream_).expires_after(shared_.options.readTimeout);
            stream_.async_handshake(ssl::stream_base::server,
                                    [self = this->shared_from_this()](beast::error_code e) {
                                        if (e) return self->Close();
                                        self->Read();
                                    });
        } else {
            Read();
        }
    }

    /// Drain: an idle connection closes now, a busy one after its answer.
    void Drain() {
        // The drain begins on the accepting thread, so the check is posted to the session's loop.
        // waiting_ is tested first because parser_ is empty until the first Read. A request that
        // has begun to arrive is left to finish, and Reply then closes the connection.
        asio::post(stream_.get_executor(), [self = this->shared_from_this()] {
            if (self->waiting_ && !self->parser_->got_some()) self->Close();
        });
    }

  private:
    // Admit uses two stream types, so whatever is not a plain tcp_stream is TLS.
    static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

    void Read() {
        // A parser handles one message, so each request gets a new one. buffer_ stays, since it
        // may already hold the start of the next pipelined request.
        parser_.emplace();
        parser_->header_limit(static_cast<uint32_t>(shared_.options.maxHeaderBytes));
        // The target is not known yet, so the larger limit applies for now; with the smaller one
        // the parser would refuse a long replay upload as soon as it saw its Content-Length.
        parser_->body_limit(std::max(shared_.options.maxBodyBytes, shared_.options.maxReplayBytes));
        beast::get_lowest_layer(stream_).expires_after(shared_.options.readTimeout);
        waiting_ = true;
        // When replays have no larger allowance, the limit set above suits every request and one
        // read is enough.
        if (shared_.options.maxReplayBytes <= shared_.options.maxBodyBytes) {
            http::async_read(stream_, buffer_, *parser_,
                             [self = this->shared_from_this()](beast::error_code ec, size_t) {
                                 self->OnRead(ec);
                             });
            return;
        }
        http::async_read_header(
            stream_, buffer_, *parser_,
            [self = this->shared_from_this()](beast::error_code ec, size_t) {
                if (ec) return self->OnRead(ec);
                // the header first: only a replay upload may bring the larger body
                const size_t limit = self->BodyLimit();
                const auto length = self->parser_->content_length();
                // Refuses by the announced length before reading the body. With limits of 16384
                // for bodies and 1000000 for replays, a PUT of 20000 bytes elsewhere gets its 413
                // here, while one under /replay/ goes on.
                if (length && *length > limit) return self->OnRead(http::error::body_limit);
                self->parser_->body_limit(limit);  // a chunked body counts as it comes
                http::async_read(self->stream_, self->buffer_, *self->parser_,
                                 [self](beast::error_code ec2, size_t) { self->OnRead(ec2); });
            });
    }

    // The largest body the request being read may bring: a replay upload's, or any other's.
    size_t BodyLimit() const {
        // Needs a parsed header. The closing slash counts: "/replay/x" gets the replay limit,
        // "/replay" the ordinary one.
        return parser_->get().target().starts_with("/replay/") ? shared_.options.maxReplayBytes
                                                               : shared_.options.maxBodyBytes;
    }

    void OnRead(beast::error_code ec) {
        waiting_ = false;
        const auto start = Clock::now();
        // The peer has gone, the time ran out or the read was cancelled, so there is nobody to
        // answer and the connection just closes.
        if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
            ec == asio::error::operation_aborted || ec == asio::error::connection_reset ||
            ec == asio::error::eof || ec == ssl::error::stream_truncated)
            return Close();
        if (ec) {
            int status = 400;
            std::string text = "malformed request";
            if (ec == http::error::body_limit) {
                status = 413;
                text = "the body is larger than " + std::to_string(BodyLimit()) + " bytes";
            } else if (ec == http::error::header_limit) {
                status = 431;
                text = "the request header is too large";
            }
            Request failed;
            failed.peer = peer_;
            failed.target = "-";
            // The connection closes after this answer, because after a failed parse it is unclear
            // where the next request would begin. 11 is Beast's number for HTTP/1.1, used since
            // the request's own version may not have been read.
            return Reply(failed, Error(status, text), false, 11, start);
        }
        auto& message = parser_->get();
        Request request;
        request.method = message.method();
        request.target = std::string(message.target());
        request.body = std::move(message.body());
        request.authorization = std::string(message[http::field::authorization]);
        request.ifMatch = std::string(message[http::field::if_match]);
        request.forwardedFor = std::string(message["X-Forwarded-For"]);
        request.peer = peer_;
        // During a drain the answer itself tells the client that the connection will close.
        const bool keepAlive = message.keep_alive() && !shared_.draining;
        const unsigned version = message.version();
        if (!shared_.router.Waits(request)) {
            Response response = shared_.router.Handle(request);
            return Reply(request, std::move(response), keepAlive, version, start);
        }
        // A write waits for its commit on a thread of its own, so that many writes share one
        // commit and reads are answered meanwhile; its answer goes back to this connection's
        // loop.
        asio::post(*shared_.waiting, [self = this->shared_from_this(), request = std::move(request),
                                      keepAlive, version, start]() mutable {
            Response response = self->shared_.router.Handle(request);
            // Reply uses the stream and the session's fields, which belong to the loop's thread,
            // so the pool thread posts the answer back and does not write it itself.
            asio::post(self->stream_.get_executor(),
                       [self, request = std::move(request), response = std::move(response),
                        keepAlive, version, start]() mutable {
                           self->Reply(request, std::move(response), keepAlive, version, start);
                       });
        });
    }

    void Reply(const Request& request, Response response, bool keepAlive, unsigned version,
               Clock::time_point start) {
        // async_write keeps a reference to the message until it is done, so the message is shared
        // with the handler below.
        auto res = std::make_shared<http::response<http::string_body>>(
            static_cast<http::status>(response.status), version);
        res->set(http::field::server, "cube-toss-server");
        res->set(http::field::content_type, response.contentType);
        res->set(http::field::cache_control, "no-store");
        if (!response.etag.empty()) res->set(http::field::etag, response.etag);
        if (response.retryAfter > 0)
            res->set(http::field::retry_after, std::to_string(response.retryAfter));
        // Taken before the body is moved away; both the log and the HEAD answer need it.
        const size_t bytes = response.body.size();
        if (request.method != http::verb::head) res->body() = std::move(response.body);
        res->keep_alive(keepAlive);
        res->prepare_payload();
        // prepare_payload saw an empty body and set the length to 0. A HEAD answer must state what
        // a GET would bring, so for a body of 120 bytes this puts 120 back.
        if (request.method == http::verb::head) res->content_length(bytes);
        if (shared_.options.accessLog) WriteAccessLog(request, response.status, bytes, start);
        beast::get_lowest_layer(stream_).expires_after(shared_.options.readTimeout);
        http::async_write(
            stream_, *res,
            [self = this->shared_from_this(), res, keepAlive](beast::error_code ec, size_t) {
                // draining is read again because a drain may have started after keepAlive was
                // worked out.
                if (ec || !keepAlive || self->shared_.draining) return self->Close();
                self->Read();
            });
    }

    void Close() {
        // Close can come twice: when a drain closes an idle session, its cancelled read ends in
        // OnRead, which calls Close again.
        if (closed_) return;
        closed_ = true;
        beast::error_code ignored;
        if constexpr (kTls) {
            // No wait for the peer's close_notify: the socket goes at once.
            beast::get_lowest_layer(stream_).socket().shutdown(tcp::socket::shutdown_both, ignored);
        } else {
            stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        }
        beast::get_lowest_layer(stream_).close();
        std::lock_guard lock(shared_.sessionsMutex);
        // Drops the set's reference. The calling handler still holds its own, so the session
        // outlives this call.
        shared_.sessions.erase(this->shared_from_this());
    }

    Stream stream_;
    Shared& shared_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::string peer_;
    bool waiting_ = false;
    bool closed_ = false;
};

}  // namespace

// Owns the loops, the acceptor and the shared state. Its handlers hold shared_ptrs to it, and
// apart from the connections' work they run on io, whose single thread is the one that called Run.
struct HttpServer::Impl : std::enable_shared_from_this<HttpServer::Impl> {
    Impl(const ServerOptions& o, const Router& r, std::function<void()> reload)
        : options(o),
          io(1),
          acceptor(io),
          signals(io, SIGTERM, SIGINT),
          hangup(io, SIGHUP),
          drainTimer(io),
          shared{options, r,  {},
                 {},      {}, {},
                 {},      {}, std::make_unique<asio::thread_pool>(std::max(1, o.waitThreads))},
          onReload(std::move(reload)) {
        // At least one loop, since Accept takes nextLoop modulo their number.
        for (int i = 0; i < std::max(1, o.threads); ++i)
            loops.push_back(std::make_unique<asio::io_context>(1));
    }

    ServerOptions options;
    // The acceptor, signals and timers run on io; every connection lives on one of the loops,
    // each run by one request thread, so a connection's handlers never meet on two threads
    // (no strand) and a thread wakes no other to answer.
    asio::io_context io;
    std::vector<std::unique_ptr<asio::io_context>> loops;
    // Needs no lock, as Accept runs on the thread of io alone.
    size_t nextLoop = 0;
    tcp::acceptor acceptor;
    asio::signal_set signals, hangup;
    asio::steady_timer drainTimer;
    // Set before Run and unchanged afterwards; Admit and DrainSession both go by it to choose the
    // session type.
    std::optional<ssl::context> tls;
    Shared shared;
    std::function<void()> onReload;
    std::atomic<uint64_t> refusedForAddress{0};

    void Accept() {
        // Loops take turns: with three of them, connections go to 0, 1, 2, 0 and so on. The socket
        // is bound to its loop here, while the accept handler still runs on io.
        asio::io_context& loop = *loops[nextLoop++ % loops.size()];
        acceptor.async_accept(
            loop, [self = shared_from_this()](beast::error_code ec, tcp::socket s) {
                if (ec) {
                    // A failed accept is tried again, unless the acceptor was closed or a drain is
                    // under way.
                    if (ec != asio::error::operation_aborted && !self->shared.draining)
                        self->Accept();
                    return;
                }
                self->Admit(std::move(s));
                self->Accept();
            });
    }

    void Admit(tcp::socket socket) {
        beast::error_code ec;
        const auto remote = socket.remote_endpoint(ec);
        // The peer may already have gone, and then its address cannot be read. Such connections
        // share one count under "unknown".
        const std::string peer = ec ? std::string("unknown") : remote.address().to_string();
        // The overall cap comes first, so a connection refused here has not taken a place for its
        // address that would have to be given back.
        if (shared.connections.load() >= options.maxConnections) {
            LogLine("http", "connection cap reached; a new connection is closed");
            socket.close(ec);
            return;
        }
        if (!shared.TakePlace(peer)) {
            // Logged once per burst is enough; a flood would otherwise fill the log.
            if (refusedForAddress++ % 1000 == 0)
                LogLine("http", "one address holds its most connections; a new one is closed");
            socket.close(ec);
            return;
        }
        // Pairs with the decrement in ~Session, as TakePlace does with GivePlaceBack.
        ++shared.connections;
        // Read before the socket is moved into the stream.
        const auto loop = socket.get_executor();
        std::shared_ptr<void> session;
        std::function<void()> start;
        if (tls) {
            auto s = std::make_shared<Session<beast::ssl_stream<beast::tcp_stream>>>(
                beast::ssl_stream<beast::tcp_stream>(beast::tcp_stream(std::move(socket)), *tls),
                shared, peer);
            session = s;
            start = [s] { s->Start(); };
        } else {
            auto s = std::make_shared<Session<beast::tcp_stream>>(
                beast::tcp_stream(std::move(socket)), shared, peer);
            session = s;
            start = [s] { s->Start(); };
        }
        {
            std::lock_guard lock(shared.sessionsMutex);
            // Must come before the start is posted. A session that closed at once would otherwise
            // find nothing to erase, and its later entry would keep it alive and counted.
            shared.sessions.insert(session);
        }
        asio::post(loop, std::move(start));  // the session starts on its own loop's thread
    }

    void WaitForSignals() {
        signals.async_wait([self = shared_from_this()](beast::error_code ec, int) {
            if (!ec) self->Drain();
        });
        ListenForHangup();
    }

    void ListenForHangup() {
        hangup.async_wait([self = shared_from_this()](beast::error_code ec, int) {
            if (ec) return;
            LogLine("http", "SIGHUP: reloading the configuration");
            // Runs on the thread of io, so no connection is accepted until it returns.
            if (self->onReload) self->onReload();
            // A wait reports one signal, so it is set up again for the next SIGHUP.
            self->ListenForHangup();
        });
    }

    void Drain() {
        // exchange returns the old value, so a second call finds true and does nothing.
        if (shared.draining.exchange(true)) return;
        LogLine("http", "draining: answering requests in flight, then stopping");
        beast::error_code ignored;
        acceptor.close(ignored);
        hangup.cancel();
        std::vector<std::shared_ptr<void>> sessions;
        {
            std::lock_guard lock(shared.sessionsMutex);
            // Copied so that the mutex is held briefly; sessions that close on their loops need it
            // too.
            sessions.assign(shared.sessions.begin(), shared.sessions.end());
        }
        for (auto& s : sessions) DrainSession(s);
        drainTimer.expires_after(options.drainTimeout);
        drainTimer.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec) return;
            LogLine("http", "drain deadline passed; stopping with connections open");
            // Ends io.run() even with work left, and Run then stops the loops.
            self->io.stop();
        });
        // The timer would keep the loop alive: poll for the last connection instead.
        PollDrained();
    }

    void DrainSession(const std::shared_ptr<void>& s) {
        // The set holds shared_ptr<void>, so the cast must name the type that Admit created.
        if (tls)
            std::static_pointer_cast<Session<beast::ssl_stream<beast::tcp_stream>>>(s)->Drain();
        else
            std::static_pointer_cast<Session<beast::tcp_stream>>(s)->Drain();
    }

    void PollDrained() {
        // Each round makes a new timer, and the handler holds it because destroying it would
        // cancel the wait. Once no connection is left, the deadline is cancelled too, io runs out
        // of work and its run() returns.
        auto timer = std::make_shared<asio::steady_timer>(io, std::chrono::milliseconds(20));
        timer->async_wait([self = shared_from_this(), timer](beast::error_code) {
            if (self->shared.connections.load() == 0) {
                self->drainTimer.cancel();
                return;
            }
            self->PollDrained();
        });
    }
};

HttpServer::HttpServer(const ServerOptions& options, const Router& router,
                       std::function<void()> onReload)
    : impl_(std::make_shared<Impl>(options, router, std::move(onReload))) {
    // Either file name turns TLS on. The loading calls throw when a file cannot be used, so a bad
    // setting stops the start and does not fall back to plain HTTP.
    if (!options.certFile.empty() || !options.keyFile.empty()) {
        impl_->tls.emplace(ssl::context::tls_server);
        impl_->tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                                ssl::context::no_sslv3 | ssl::context::no_tlsv1 |
                                ssl::context::no_tlsv1_1);
        impl_->tls->use_certificate_chain_file(options.certFile);
        impl_->tls->use_private_key_file(options.keyFile, ssl::context::pem);
    }
    beast::error_code ec;
    const auto address = asio::ip::make_address(options.host, ec);
    if (ec) throw std::runtime_error("not an address to listen on: " + options.host);
    const tcp::endpoint endpoint(address, options.port);
    impl_->acceptor.open(endpoint.protocol(), ec);
    // Each step runs only if the one before it succeeded, so ec still holds the first error when
    // it is reported.
    if (!ec) impl_->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) impl_->acceptor.bind(endpoint, ec);
    if (!ec) impl_->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        throw std::runtime_error("cannot listen on " + options.host + ":" +
                                 std::to_string(options.port) + ": " + ec.message());
}

HttpServer::~HttpServer() = default;

uint16_t HttpServer::Port() const {
    // Gives the port really bound, which matters when the options ask for port 0 and the system
    // picks one. It needs the acceptor open, and a drain closes it.
    return impl_->acceptor.local_endpoint().port();
}

void HttpServer::Run() {
    impl_->Accept();
    impl_->WaitForSignals();
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> idle;
    std::vector<std::thread> threads;
    for (auto& loop : impl_->loops) {
        // Without a guard, a loop that has no connection yet would run out of work and its thread
        // would end.
        idle.push_back(asio::make_work_guard(*loop));
        threads.emplace_back([&loop] { loop->run(); });
    }
    impl_->io.run();  // until drained (or the drain deadline passed)
    // The guards still hold the loops open, so they must be stopped before the threads can be
    // joined.
    for (auto& loop : impl_->loops) loop->stop();
    for (auto& t : threads) t.join();
}

}  // namespace server
