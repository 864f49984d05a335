/*
 * Finds the service's base address and derives the endpoint addresses from it. LoadServiceConfig
 * tries the data directory, then the shipped one; ReadService answers with an empty string for a
 * file it cannot use, which sends the loop on to the next directory. The first usable address, or
 * else the built-in default, goes through ForService, so all three sources yield endpoints built
 * the same way.
 */
#include "platform/net/service_config.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/log/log.h"

namespace platform::net {

ServiceConfig ServiceConfig::ForService(std::string base) {
    while (!base.empty() && base.back() == '/') base.pop_back();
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

bool IsWebAddress(const std::string& url) {
    return (url.rfind("http://", 0) == 0 && url.size() > 7) ||
           (url.rfind("https://", 0) == 0 && url.size() > 8);
}

/// The host of an http(s) address: between "//" and the port, path or end; a bracketed IPv6
/// host keeps no brackets.
std::string HostOf(const std::string& url) {
    // Relies on url containing "//", which IsWebAddress has established before ReadService calls
    // this.
    const size_t start = url.find("//") + 2;
    if (start < url.size() && url[start] == '[') {
        const size_t close = url.find(']', start);
        return close == std::string::npos ? std::string()
                                          : url.substr(start + 1, close - start - 1);
    }
    const size_t end = url.find_first_of(":/?#", start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool IsLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "::1") return true;
    // 127.0.0.0/8 written as four decimal parts
    if (host.rfind("127.", 0) != 0) return false;
    int parts = 0;
    for (size_t i = 0; i <= host.size(); ++parts) {
        const size_t dot = std::min(host.find('.', i), host.size());
        const std::string part = host.substr(i, dot - i);
        // The length and digit tests come before std::stoi, which would throw on text without a
        // number or on one too large for an int.
        if (part.empty() || part.size() > 3 ||
            part.find_first_not_of("0123456789") != std::string::npos || std::stoi(part) > 255)
            return false;
        i = dot + 1;
    }
    return parts == 4;
}

/// The service address named in the file at path; empty (and logged, unless missing) when the
/// file cannot give one.
std::string ReadService(const std::string& path) {
    std::ifstream in(path);
    if (!in) return {};
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions switched off, malformed JSON comes back as a discarded value instead of
    // throwing.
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
    const std::string url = it->get<std::string>();
    // The device's secret travels with every request: in clear only on this machine.
    if (url.rfind("http://", 0) == 0 && !IsLoopbackHost(HostOf(url))) {
        Log::Warning("Service config " + path + " names plain http:// for " + HostOf(url) +
                     ", which is not this machine: the sign-in would cross the network "
                     "unencrypted; only https:// is used there. Ignored");
        return {};
    }
    return url;
}

}  // namespace

ServiceConfig LoadServiceConfig(const std::string& dataDir, const std::string& shippedDir) {
    for (const std::string& dir : {dataDir, shippedDir}) {
        // An empty directory name would otherwise turn into "/services.json" at the root of the
        // file system.
        if (dir.empty()) continue;
        std::string service = ReadService(dir + "/services.json");
        if (!service.empty()) return ServiceConfig::ForService(std::move(service));
    }
    return ServiceConfig::ForService(kDefaultService);
}

}  // namespace platform::net
