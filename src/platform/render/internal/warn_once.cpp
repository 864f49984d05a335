#include "platform/render/internal/warn_once.h"

#include <set>

#include "platform/log/log.h"

namespace platform {
namespace {

// Bounds the memory a stream of distinct messages (each naming a different bad value) can take.
constexpr size_t kMaxRemembered = 256;

}  // namespace

void WarnOnce(const std::string& line) {
    static std::set<std::string> written;
    if (written.count(line)) return;
    if (written.size() >= kMaxRemembered) written.clear();
    written.insert(line);
    Log::Warning(line);
}

}  // namespace platform
