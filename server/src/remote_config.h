#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace server {

/// The operator's remote configuration: a flat JSON object of key to bool, number or text,
/// read from a file at start and again on every Reload (SIGHUP). A file that is missing or
/// not such an object is logged and the values held before stay in force.
class RemoteConfig {
  public:
    explicit RemoteConfig(std::string path);
    /// Reads the file again; false (and a log line) when it was refused.
    bool Reload();
    /// The current values as compact JSON text ("{}" with no file).
    std::shared_ptr<const std::string> Body() const;

  private:
    std::string path_;
    mutable std::mutex mutex_;
    std::shared_ptr<const std::string> body_;
};

}  // namespace server
