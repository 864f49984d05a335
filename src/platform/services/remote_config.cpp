/*
 * Holds flat key-value settings in three layers: defaults, values fetched but not yet in force,
 * and active values. FetchAsync fills the fetched layer through the installed transport;
 * ActivateFetched copies it into the active one and writes it to the store path, where
 * SetStorePath finds it on a later start. The typed getters look a key up in the active values
 * first, then in the defaults, and convert whatever type they find. The layers, the fetch status
 * and the counters share one mutex.
 */
#include "platform/services/remote_config.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/log/log.h"

namespace platform {
namespace {

struct ConfigState {
    // A reply that comes too late runs `done` while this is held; being recursive, it lets `done`
    // call RemoteConfig again on the same thread instead of deadlocking.
    std::recursive_mutex mutex;
    RemoteConfig::Values defaults, fetched, active;
    bool hasFetched = false;
    RemoteConfig::FetchStatus status = RemoteConfig::FetchStatus::NoFetchYet;
    RemoteConfig::Transport transport;
    std::string storePath;
    unsigned fetchGeneration = 0;
    unsigned activations = 0;
};

ConfigState& State() {
    static ConfigState state;
    return state;
}

// The active value, else the default; a key with neither is logged and reads as empty.
RemoteConfig::Value Lookup(const std::string& key) {
    ConfigState& s = State();
    std::lock_guard lock(s.mutex);
    if (auto it = s.active.find(key); it != s.active.end()) return it->second;
    if (auto it = s.defaults.find(key); it != s.defaults.end()) return it->second;
    Log::Warning("Remote config has no key \"" + key + "\"");
    return std::string();
}

nlohmann::json ToJson(const RemoteConfig::Values& values) {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [key, v] : values) {
        if (const bool* b = std::get_if<bool>(&v))
            j[key] = *b;
        else if (const double* d = std::get_if<double>(&v))
            j[key] = *d;
        else
            j[key] = std::get<std::string>(v);
    }
    return j;
}

// The caller must hold the mutex. The text goes to a ".new" file, whose stream the inner block
// closes before the rename, so the store path itself is never opened for writing.
void Keep(const ConfigState& s) {
    if (s.storePath.empty()) return;
    const std::string temp = s.storePath + ".new";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << ToJson(s.active).dump();
        if (!out) {
            Log::Warning("Remote config: cannot keep the activated values in " + s.storePath);
            return;
        }
    }
    std::rename(temp.c_str(), s.storePath.c_str());
}

}  // namespace

const char* FetchStatusName(RemoteConfig::FetchStatus status) {
    switch (status) {
        case RemoteConfig::FetchStatus::NoFetchYet:
            return "NoFetchYet";
        case RemoteConfig::FetchStatus::Pending:
            return "Pending";
        case RemoteConfig::FetchStatus::Success:
            return "Success";
        case RemoteConfig::FetchStatus::Failure:
            return "Failure";
    }
    return "Unknown";
}

std::optional<RemoteConfig::Values> RemoteConfig::ParseValues(const std::string& text,
                                                              std::string& error) {
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "the reply is not a JSON object";
        return std::nullopt;
    }
    Values values;
    for (const auto& [key, v] : j.items()) {
        if (v.is_boolean())
            values[key] = v.get<bool>();
        else if (v.is_number() && std::isfinite(v.get<double>()))
            values[key] = v.get<double>();
        else if (v.is_string())
            values[key] = v.get<std::string>();
        else {
            // One bad entry refuses the whole reply: {"a":1,"b":null} yields nothing, not just
            // `a`.
            error = "\"" + key + "\" is not a bool, a number or a text";
            return std::nullopt;
        }
    }
    return values;
}

void RemoteConfig::SetDefaults(const Values& defaults) {
    std::lock_guard lock(State().mutex);
    State().defaults = defaults;
}

void RemoteConfig::SetTransport(Transport transport) {
    std::lock_guard lock(State().mutex);
    State().transport = std::move(transport);
}

void RemoteConfig::SetStorePath(const std::string& path) {
    ConfigState& s = State();
    std::lock_guard lock(s.mutex);
    s.storePath = path;
    if (path.empty()) return;
    std::ifstream in(path);
    if (!in) return;  // nothing activated on an earlier start
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    // Good values replace the active ones whole and count as an activation.
    if (auto kept = ParseValues(text.str(), error)) {
        s.active = *kept;
        ++s.activations;
    } else
        Log::Warning("Remote config: the kept values in " + path + " are damaged (" + error +
                     "); using the defaults");
}

void RemoteConfig::FetchAsync(std::function<void(bool completed)> done) {
    ConfigState& s = State();
    Transport transport;
    unsigned generation = 0;
    {
        std::lock_guard lock(s.mutex);
        transport = s.transport;
        generation = ++s.fetchGeneration;
        s.status = FetchStatus::Pending;
    }
    if (!transport) {
        {
            std::lock_guard lock(s.mutex);
            s.status = FetchStatus::Failure;
        }
        if (done) done(true);
        return;
    }
    transport([done, generation](std::optional<Values> values, const std::string& error) {
        ConfigState& st = State();
        {
            std::lock_guard lock(st.mutex);
            // With fetches 1 and 2 under way, reply 1 finds the generation at 2, reports false and
            // leaves the status to reply 2. Reset raises the number as well.
            if (generation != st.fetchGeneration) {
                // a newer fetch replaced this one
                if (done) done(false);
                return;
            }
            if (values) {
                st.fetched = *values;
                st.hasFetched = true;
                st.status = FetchStatus::Success;
            } else {
                // Values from an earlier fetch stay in place, so ActivateFetched can still take
                // them.
                st.status = FetchStatus::Failure;
            }
        }
        if (!values) Log::Warning("Remote config fetch failed: " + error);
        // True here means only that the fetch ended; LastFetchStatus tells whether it brought
        // values.
        if (done) done(true);
    });
}

RemoteConfig::FetchStatus RemoteConfig::LastFetchStatus() {
    std::lock_guard lock(State().mutex);
    return State().status;
}

bool RemoteConfig::ActivateFetched() {
    ConfigState& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.hasFetched) return false;
    s.active = s.fetched;
    // Fetched values are activated once: a second call returns false until a new fetch succeeds.
    s.hasFetched = false;
    ++s.activations;
    Keep(s);
    return true;
}

std::string RemoteConfig::ValuesJson(const Values& values) {
    return ToJson(values).dump();
}

RemoteConfig::Values RemoteConfig::ActiveValues() {
    std::lock_guard lock(State().mutex);
    return State().active;
}

unsigned RemoteConfig::Activations() {
    std::lock_guard lock(State().mutex);
    return State().activations;
}

void RemoteConfig::ActivateValues(const Values& values) {
    ConfigState& s = State();
    std::lock_guard lock(s.mutex);
    s.active = values;
    ++s.activations;
}

void RemoteConfig::Reset() {
    ConfigState& s = State();
    std::lock_guard lock(s.mutex);
    s.fetched.clear();
    s.active.clear();
    ++s.activations;
    s.hasFetched = false;
    s.status = FetchStatus::NoFetchYet;
    // Later activations go unwritten until SetStorePath is called again; the file itself stays.
    s.storePath.clear();
    // Makes the reply to a fetch begun before the Reset stale, so it cannot refill the cleared
    // values.
    ++s.fetchGeneration;
}

bool RemoteConfig::GetBool(const std::string& key) {
    const Value v = Lookup(key);
    if (const bool* b = std::get_if<bool>(&v)) return *b;
    if (const double* d = std::get_if<double>(&v)) return *d != 0.0;
    // Only the exact text "true" counts: "1" and "True" read as false, while the number 1 reads as
    // true.
    return std::get<std::string>(v) == "true";
}

std::int64_t RemoteConfig::GetInt64(const std::string& key) {
    const double d = GetDouble(key);
    // Written so that NaN, which stod returns for the text "nan", fails the test too. The bounds
    // lie just inside the 64-bit range, about 9.22e18; llround then rounds halves away from zero,
    // so 2.5 gives 3.
    if (!(d > -9.2e18 && d < 9.2e18)) return 0;
    return std::int64_t(std::llround(d));
}

double RemoteConfig::GetDouble(const std::string& key) {
    const Value v = Lookup(key);
    if (const double* d = std::get_if<double>(&v)) return *d;
    if (const bool* b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
    try {
        // stod reads a leading number and ignores the rest, so "12abc" gives 12; a text with no
        // number, or one out of range, throws and gives 0.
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
    // Fifteen digits keep whole numbers and short decimals plain: 3.0 gives "3" and 0.1 gives
    // "0.1".
    std::snprintf(buf, sizeof buf, "%.15g", std::get<double>(v));
    return buf;
}

}  // namespace platform
