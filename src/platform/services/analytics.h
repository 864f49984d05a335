#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

/// The two event services the game reports to.
enum class EventService { Analytics, Attribution };

/// One event as it was sent.
struct ServiceEvent {
    EventService service;
    std::string name;
    nlohmann::json parameters;  ///< an object; empty when the event has none
};

/// The analytics and attribution services on this machine: each event becomes one JSON line
/// in "analytics.jsonl" or "attribution.jsonl" in the data directory (nowhere before a
/// directory is set), and the events since the last TakeRecent are kept for the headless
/// state dump. Sending never fails the caller: a file that cannot be written is logged.
class Analytics {
  public:
    /// Where the event files go; empty keeps events in memory only.
    static void SetDataDirectory(const std::string& dir);
    static void LogEvent(const std::string& name, const nlohmann::json& parameters = {});
    static void LogAttributionEvent(const std::string& name, const nlohmann::json& parameters = {});
    static std::vector<ServiceEvent> TakeRecent();
};

}  // namespace platform
