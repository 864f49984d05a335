#include "platform/services/crash_log.h"

#include <chrono>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/log/log.h"
#include "platform/log/recent_ring.h"

namespace platform {
namespace {

// Unread lines are dropped beyond this, so a long windowed session keeps a small buffer.
constexpr size_t kMaxRecent = 1024;

struct CrashLogState {
    std::mutex mutex;  // the online services append from their worker threads too
    std::string dir;
    RecentRing<std::string> recent{kMaxRecent};
};

CrashLogState& State() {
    static CrashLogState state;
    return state;
}

}  // namespace

void CrashLog::SetDataDirectory(const std::string& dir) {
    std::lock_guard lock(State().mutex);
    State().dir = dir;
}

void CrashLog::Append(const std::string& line) {
    CrashLogState& s = State();
    std::string dir;
    {
        std::lock_guard lock(s.mutex);
        s.recent.Push(line);
        dir = s.dir;
    }
    if (dir.empty()) return;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const nlohmann::json record = {
        {"time", std::chrono::duration_cast<std::chrono::milliseconds>(now).count()},
        {"message", line}};
    JsonLinesSink(dir + "/crashlog.jsonl").Append(record);
}

std::vector<std::string> CrashLog::TakeRecent() {
    std::lock_guard lock(State().mutex);
    return State().recent.Take();
}

}  // namespace platform
