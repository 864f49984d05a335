#include "platform/services/remote_config.h"

#include <mutex>

#include "platform/log/log.h"

namespace platform {
namespace {

struct ConfigState {
    std::mutex mutex;
    std::map<std::string, RemoteConfig::Value> defaults, fetched;
};

ConfigState& State() {
    static ConfigState state;
    return state;
}

// The fetched value, else the default; a key with neither is logged and reads as empty.
RemoteConfig::Value Lookup(const std::string& key) {
    ConfigState& s = State();
    std::lock_guard lock(s.mutex);
    if (auto it = s.fetched.find(key); it != s.fetched.end()) return it->second;
    if (auto it = s.defaults.find(key); it != s.defaults.end()) return it->second;
    Log::Warning("Remote config has no key \"" + key + "\"");
    return std::string();
}

}  // namespace

void RemoteConfig::SetDefaults(const std::map<std::string, Value>& defaults) {
    std::lock_guard lock(State().mutex);
    State().defaults = defaults;
}

void RemoteConfig::Apply(const std::map<std::string, Value>& fetched) {
    std::lock_guard lock(State().mutex);
    for (const auto& [key, value] : fetched) State().fetched[key] = value;
}

void RemoteConfig::Reset() {
    std::lock_guard lock(State().mutex);
    State().fetched.clear();
}

bool RemoteConfig::GetBool(const std::string& key) {
    const Value v = Lookup(key);
    if (const bool* b = std::get_if<bool>(&v)) return *b;
    if (const double* d = std::get_if<double>(&v)) return *d != 0.0;
    return std::get<std::string>(v) == "true";
}

double RemoteConfig::GetDouble(const std::string& key) {
    const Value v = Lookup(key);
    if (const double* d = std::get_if<double>(&v)) return *d;
    if (const bool* b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
    try {
        return std::stod(std::get<std::string>(v));
    } catch (const std::exception&) {
        return 0.0;
    }
}

std::string RemoteConfig::GetString(const std::string& key) {
    const Value v = Lookup(key);
    if (const std::string* s = std::get_if<std::string>(&v)) return *s;
    if (const bool* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", std::get<double>(v));
    return buf;
}

}  // namespace platform
