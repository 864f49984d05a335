#pragma once

#include <cstdint>
#include <functional>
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
    std::string etag;  ///< quoted; empty for none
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
        bool trustProxy = false;
        std::function<int64_t()> nowMs;  ///< server time in ms since 1970 (UTC)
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
    Response Leaderboard(std::string_view rawId) const;
    Response Geo(std::string_view rest) const;
    Response Ip(const Request& request) const;
    /// The client's address: the peer, or behind a trusted proxy the address it forwarded.
    std::string ClientAddress(const Request& request) const;

    Services s_;
};

/// Bodies nested deeper than this are refused before they are parsed.
inline constexpr int kMaxJsonDepth = 32;

}  // namespace server
