/*
 * Builds the full line before taking the lock, so threads wait for the write and flush but not for
 * the formatting.
 */
#include "server_log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace server {

void LogLine(std::string_view topic, std::string_view text) {
    static std::mutex mutex;
    std::string line;
    line.reserve(topic.size() + text.size() + 3);
    line.append(topic).append(": ").append(text).append("\n");
    std::lock_guard lock(mutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace server
