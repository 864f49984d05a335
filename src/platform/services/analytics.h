#pragma once

#include <string>
#include <variant>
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
    /// The parameters' names in the order they were sent.
    std::vector<std::string> parameterOrder;
};

/// One parameter of an event: a name with a text or a number.
struct EventParameter {
    std::string name;
    std::variant<std::string, double> value;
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
    /// An event whose parameters the service takes as an ordered list; its line in the file
    /// lists them in that order too.
    static void LogEventWithParameters(const std::string& name,
                                       const std::vector<EventParameter>& parameters);
    static void LogAttributionEvent(const std::string& name, const nlohmann::json& parameters = {});
    static std::vector<ServiceEvent> TakeRecent();
};

}  // namespace platform
