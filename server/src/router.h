#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <boost/beast/http/verb.hpp>

#include "geoip.h"
#include "rate_limit.h"
#include "remote_config.h"
#include "store.h"

namespace server {

/// What the router needs of one HTTP request.
struct Request {
    boost::beast::http::verb method = boost::beast::http::verb::get;
    std::string target;
    std::string body;
    std::string authorization;
    std::string ifMatch;
    std::string forwardedFor;
    std::string peer;  ///< the connection's remote address as text
};

struct Response {
    int status = 200;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
    std::string etag;    ///< quoted; empty for none
    int retryAfter = 0;  ///< seconds, sent as Retry-After when above 0
};

/// Answers every endpoint of the service; a pure function of the request and the store, so
/// that tests and the fuzzer drive it without sockets. Thread-safe.
class Router {
  public:
    struct Services {
        Store& store;
        const RemoteConfig& config;
        const GeoIp& geo;
        RateLimiter& writeLimit;
        RateLimiter& readLimit;  ///< record and leaderboard reads
        bool trustProxy = false;
        std::function<int64_t()> nowMs;  ///< server time in ms since 1970 (UTC)
        /// The replays' verification; null when replays are not verified here.
        class ReplayVerifier* replays = nullptr;
    };
    explicit Router(Services services) : s_(std::move(services)) {}

    Response Handle(const Request& request) const;
    /// True when answering request may wait for a commit (a write or a registration); the
    /// server answers those on threads of their own.
    static bool Waits(const Request& request);

  private:
    Response Dispatch(const Request& request) const;
    Response Tree(const Request& request, struct TreePath& path) const;
    Response Register(const Request& request, std::string_view rawId) const;
    /// Nothing when the request is signed by the device that owns the record ownerId (its id
    /// and secret in "Authorization"); otherwise the answer to give instead: 401 without a
    /// proof or with a wrong one, 403 (saying `otherDevice`) for another device's record (or
    /// none at all).
    std::optional<Response> RefuseUnlessOwner(
        const Request& request, const std::string& ownerId,
        std::string_view otherDevice = "a device reads and writes only its own record") const;
    Response Leaderboard(std::string_view rawId) const;
    Response Geo(std::string_view rest) const;
    Response Ip(const Request& request) const;
    /// /replay/<id> (PUT: upload, GET: the verified replay), /replay/<id>/status and
    /// /replay-builds (router_replay.cpp).
    Response Replay(const Request& request, std::string_view rest) const;
    Response ReplayBuilds() const;
    /// The client's address: the peer, or behind a trusted proxy the address it forwarded.
    std::string ClientAddress(const Request& request) const;

    Services s_;
};

/// Bodies nested deeper than this are refused before they are parsed.
inline constexpr int kMaxJsonDepth = 32;

}  // namespace server
