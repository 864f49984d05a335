#include "platform/services/crash_log.h"

#include <chrono>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/log/log.h"

namespace platform {
namespace {

struct CrashLogState {
    std::mutex mutex;  // the online services append from their worker threads too
    std::string dir;
    std::vector<std::string> recent;
};

CrashLogState& State() {
    static CrashLogState state;
    return state;
}

// Unread lines are dropped beyond this, so a long windowed session keeps a small buffer.
constexpr size_t kMaxRecent = 1024;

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
        if (s.recent.size() >= kMaxRecent) s.recent.erase(s.recent.begin());
        s.recent.push_back(line);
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
    std::vector<std::string> out;
    out.swap(State().recent);
    return out;
}

}  // namespace platform
