/*
 * Turns one base address into the addresses of the online endpoints. LoadServiceConfig tries
 * services.json in two directories in turn, and the first address ReadService accepts goes to
 * ForService, which joins the endpoint paths to it. When neither file gives one, the built-in
 * default goes the same way.
 */
#include "platform/net/service_config.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/log/log.h"

namespace platform::net {

ServiceConfig ServiceConfig::ForService(std::string base) {
    while (!base.empty() && base.back() == '/') base.pop_back();
    // With the trailing slashes gone, each joined path gets exactly one: a base ending in two
    // slashes still gives a single slash before healthz.
    ServiceConfig c;
    c.service = base;
    c.database = base;
    c.leaderboard = base + "/";
    c.ipEcho = base + "/ip";
    c.geolocation = base + "/geo/";
    c.remoteConfig = base + "/config";
    c.health = base + "/healthz";
    return c;
}

namespace {

// rfind from position 0 can match only at the start, so it is a prefix test. The lengths 7 and 8
// are those of the prefixes, so a bare scheme is refused.
bool IsWebAddress(const std::string& url) {
    return (url.rfind("http://", 0) == 0 && url.size() > 7) ||
           (url.rfind("https://", 0) == 0 && url.size() > 8);
}

/// The service address named in the file at path; empty (and logged, unless missing) when the
/// file cannot give one.
std::string ReadService(const std::string& path) {
    std::ifstream in(path);
    if (!in) return {};
    std::stringstream text;
    text << in.rdbuf();
    const auto j = nlohmann::json::parse(text.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Warning("Service config " + path + " is not a JSON object; ignored");
        return {};
    }
    const auto it = j.find("service");
    if (it == j.end() || !it->is_string() || !IsWebAddress(it->get<std::string>())) {
        Log::Warning("Service config " + path + " names no http(s) \"service\" address; ignored");
        return {};
    }
    return it->get<std::string>();
}

}  // namespace

ServiceConfig LoadServiceConfig(const std::string& dataDir, const std::string& shippedDir) {
    for (const std::string& dir : {dataDir, shippedDir}) {
        // An empty directory would turn the path into /services.json at the root of the file
        // system.
        if (dir.empty()) continue;
        std::string service = ReadService(dir + "/services.json");
        if (!service.empty()) return ServiceConfig::ForService(std::move(service));
    }
    return ServiceConfig::ForService(kDefaultService);
}

}  // namespace platform::net
