#include "platform/log/log.h"

#include <cstdio>
#include <fstream>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/log/recent_ring.h"

namespace platform {
namespace {

// The in-memory buffer is read by the headless runner; cap it so an unread log cannot grow
// without bound in a long windowed session.
constexpr size_t kMaxRecent = 4096;

struct LogState {
    std::mutex mutex;  // worker threads (web requests) may log too
    RecentRing<std::string> recent{kMaxRecent};
    bool echo = true;
};

LogState& State() {
    static LogState state;
    return state;
}

void Write(const char* level, std::string_view line) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.echo) std::fprintf(stderr, "[%s] %.*s\n", level, int(line.size()), line.data());
    s.recent.Push(line);
}

}  // namespace

void Log::Info(std::string_view line) {
    Write("info", line);
}
void Log::Warning(std::string_view line) {
    Write("warning", line);
}
void Log::Error(std::string_view line) {
    Write("error", line);
}

std::vector<std::string> Log::TakeRecent() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    return s.recent.Take();
}

void Log::SetEcho(bool echo) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}

namespace {
template <class Json>
void AppendLine(const std::string& path, const Json& record) {
    std::ofstream out(path, std::ios::app);
    if (!out) {
        Log::Error("Cannot write to " + path);
        return;
    }
    // a text with bytes that are not UTF-8 (an exception's message) is kept, not refused
    out << record.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}
}  // namespace

void JsonLinesSink::Append(const nlohmann::json& record) const {
    AppendLine(path_, record);
}
void JsonLinesSink::Append(const nlohmann::ordered_json& record) const {
    AppendLine(path_, record);
}

}  // namespace platform
