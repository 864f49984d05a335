#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace platform {

/// The remote configuration the game reads: flat keys with bool, number or text values. Every
/// key has a default that answers until fetched values are activated, so a read never fails
/// and an offline game plays on its defaults (or on the values activated on an earlier start,
/// kept in the data directory).
///
/// A fetch goes through a transport that the online layer installs (a GET of the service's
/// configuration); with none, or with no service answering, the fetch fails quickly. Every
/// continuation runs on the main thread.
class RemoteConfig {
  public:
    using Value = std::variant<bool, double, std::string>;
    using Values = std::map<std::string, Value>;
    enum class FetchStatus { NoFetchYet, Pending, Success, Failure };

    /// Fetches the service's values and calls `done` with them, or with nothing (and a reason)
    /// when the fetch failed. Called on the main thread; must call `done` there, later or at once.
    using Transport = std::function<void(
        std::function<void(std::optional<Values> values, const std::string& error)> done)>;

    static void SetDefaults(const Values& defaults);
    static void SetTransport(Transport transport);
    /// Where activated values are kept between runs (empty: nowhere); they are read back at once.
    static void SetStorePath(const std::string& path);
    /// Starts a fetch that ignores any cache; `done(completed)` runs when the fetch task ends
    /// (completed is false when it could not run to its end, e.g. no transport or a second
    /// fetch started meanwhile).
    static void FetchAsync(std::function<void(bool completed)> done);
    static FetchStatus LastFetchStatus();
    /// Makes the last fetched values the ones read, and keeps them; whether there were any.
    static bool ActivateFetched();
    /// Drops activated and fetched values (a new scene starts from the defaults and what its
    /// store path holds); the transport stays.
    static void Reset();

    /// The values activated so far (fetched or kept), without the defaults; and how many times
    /// values took effect since the process started: a replay records what reached the game.
    static Values ActiveValues();
    static unsigned Activations();
    /// Puts `values` in force at once, as a replay found them; nothing is kept.
    static void ActivateValues(const Values& values);

    static bool GetBool(const std::string& key);
    static std::int64_t GetInt64(const std::string& key);
    static double GetDouble(const std::string& key);
    static std::string GetString(const std::string& key);

    /// The JSON object of a configuration reply as values; nothing (logged) when it is not a flat
    /// object of bools, numbers and texts.
    static std::optional<Values> ParseValues(const std::string& json, std::string& error);
    /// The values as the JSON object ParseValues reads.
    static std::string ValuesJson(const Values& values);
};

const char* FetchStatusName(RemoteConfig::FetchStatus status);

}  // namespace platform
