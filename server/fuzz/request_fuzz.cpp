// libFuzzer target: request parsing, routing and the record tree's path and value handling.
// The first byte picks the way in: raw bytes through the HTTP parser, or a method, target and
// body handed to the router by a signed-in device (so that writes reach the record rules).
// Build and run: see server/README.md.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "device_auth.h"
#include "geoip.h"
#include "rate_limit.h"
#include "remote_config.h"
#include "router.h"
#include "sqlite_store.h"

namespace {

namespace beast = boost::beast;
namespace http = beast::http;

const std::string kSecret(64, 'f');

struct World {
    server::SqliteStore store{":memory:", server::SyncMode::Normal};
    server::RemoteConfig config{""};
    server::GeoIp geo{CUBE_SERVER_TEST_DATA "/geoip", CUBE_SERVER_TEST_DATA "/geoip6"};
    server::RateLimiter limit{0, 0};
    server::Router router{
        {store, config, geo, limit, limit, true, [] { return int64_t(1700000000000); }}};
    World() { store.Register("fuzz", server::HashSecret(kSecret)); }
};

World& TheWorld() {
    static World world;
    return world;
}

void Check(const server::Response& r) {
    if (r.status < 200 || r.status > 599) std::abort();
    // Every record the router left behind is one the record rules accept.
    if (const auto record = TheWorld().store.Record("fuzz"))
        if (server::RecordProblem(*record, "fuzz")) std::abort();
}

void RawRequest(const uint8_t* data, size_t size) {
    http::request_parser<http::string_body> parser;
    parser.header_limit(8 * 1024);
    parser.body_limit(16 * 1024);
    parser.eager(true);
    beast::error_code ec;
    parser.put(boost::asio::buffer(data, size), ec);
    if (ec || !parser.is_done()) return;
    auto& m = parser.get();
    server::Request request;
    request.method = m.method();
    request.target = std::string(m.target());
    request.body = m.body();
    request.authorization = std::string(m[http::field::authorization]);
    request.ifMatch = std::string(m[http::field::if_match]);
    request.forwardedFor = std::string(m["X-Forwarded-For"]);
    request.peer = "127.0.0.1";
    Check(TheWorld().router.Handle(request));
}

void SignedInRequest(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t a = text.find('\n');
    if (a == std::string::npos) return;
    const size_t b = text.find('\n', a + 1);
    static const http::verb kMethods[] = {http::verb::get, http::verb::put, http::verb::patch,
                                          http::verb::delete_, http::verb::post};
    server::Request request;
    request.method = kMethods[static_cast<unsigned char>(text[0]) % 5];
    request.target = "/UsersV2/fuzz" + text.substr(1, a - 1);
    request.body = b == std::string::npos ? "" : text.substr(b + 1);
    request.ifMatch = text.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
    if (request.ifMatch.size() > 40) request.ifMatch.clear();
    request.authorization = "Device fuzz:" + kSecret;
    request.peer = "127.0.0.1";
    Check(TheWorld().router.Handle(request));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    if (data[0] & 1)
        SignedInRequest(data + 1, size - 1);
    else
        RawRequest(data + 1, size - 1);
    return 0;
}
