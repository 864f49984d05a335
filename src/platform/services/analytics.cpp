/*
 * Records game events in two places: a bounded in-memory list that TakeRecent hands out, and a
 * file per service that gets one JSON line per event. The log calls all go through Send, which
 * shares one mutex-guarded state with SetDataDirectory and TakeRecent. Until a directory is set,
 * an event reaches only the memory list.
 */
#include "platform/services/analytics.h"

#include <chrono>
#include <mutex>

#include "platform/log/log.h"
#include "platform/log/recent_ring.h"

namespace platform {
namespace {

// Unread events are dropped beyond this, so a long windowed session keeps a small buffer.
constexpr size_t kMaxRecent = 1024;

struct AnalyticsState {
    std::mutex mutex;
    std::string dir;
    RecentRing<ServiceEvent> recent{kMaxRecent};
};

AnalyticsState& State() {
    static AnalyticsState state;
    return state;
}

void Send(EventService service, const std::string& name, const nlohmann::ordered_json& parameters) {
    AnalyticsState& s = State();
    // Parameters that are null, empty or not an object count as none: the event is still sent, but
    // its line has no "parameters".
    const bool any = parameters.is_object() && !parameters.empty();
    std::string dir;
    {
        std::lock_guard lock(s.mutex);
        ServiceEvent e{service, name, nlohmann::json::object(), {}};
        if (any) {
            e.parameters = nlohmann::json(parameters);
            // nlohmann::json sorts its keys, so the order sent is noted separately.
            for (const auto& item : parameters.items()) e.parameterOrder.push_back(item.key());
        }
        s.recent.Push(std::move(e));
        // Copied so that the file is written after the lock is released; a slow write then does
        // not keep the mutex from other threads.
        dir = s.dir;
    }
    if (dir.empty()) return;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    nlohmann::ordered_json line = {
        {"event", name},
        {"time", std::chrono::duration_cast<std::chrono::milliseconds>(now).count()}};
    if (any) line["parameters"] = parameters;
    const char* file =
        service == EventService::Analytics ? "/analytics.jsonl" : "/attribution.jsonl";
    JsonLinesSink(dir + file).Append(line);
}

}  // namespace

void Analytics::SetDataDirectory(const std::string& dir) {
    std::lock_guard lock(State().mutex);
    State().dir = dir;
}

void Analytics::LogEvent(const std::string& name, const nlohmann::json& parameters) {
    Send(EventService::Analytics, name, parameters);
}

void Analytics::LogEventWithParameters(const std::string& name,
                                       const std::vector<EventParameter>& parameters) {
    // A repeated name keeps its first place but takes the last value: a=1, b=2, a=3 becomes
    // {"a":3.0,"b":2.0}.
    nlohmann::ordered_json ordered = nlohmann::ordered_json::object();
    for (const EventParameter& p : parameters)
        std::visit([&](const auto& v) { ordered[p.name] = v; }, p.value);
    Send(EventService::Analytics, name, ordered);
}

void Analytics::LogAttributionEvent(const std::string& name, const nlohmann::json& parameters) {
    Send(EventService::Attribution, name, parameters);
}

std::vector<ServiceEvent> Analytics::TakeRecent() {
    std::lock_guard lock(State().mutex);
    return State().recent.Take();
}

}  // namespace platform
