/*
 * Holds the remote configuration as one JSON text, an empty object until a file loads. Reload
 * checks the whole file before it replaces the text, so a bad file changes nothing, and Body hands
 * the current text to readers.
 */
#include "remote_config.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "server_log.h"

namespace server {

RemoteConfig::RemoteConfig(std::string path)
    : path_(std::move(path)), body_(std::make_shared<const std::string>("{}")) {
    if (!path_.empty()) Reload();
}

bool RemoteConfig::Reload() {
    if (path_.empty()) return true;
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        LogLine("config", "cannot read " + path_ + "; keeping the values held before");
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    const auto value = nlohmann::json::parse(text.str(), nullptr, false);
    if (value.is_discarded() || !value.is_object()) {
        LogLine("config", path_ + " is not a JSON object; keeping the values held before");
        return false;
    }
    for (const auto& [key, item] : value.items()) {
        if (!item.is_boolean() && !item.is_number() && !item.is_string()) {
            LogLine("config",
                    path_ + ": the value of '" + key +
                        "' is not a bool, number or text; keeping the values held before");
            return false;
        }
    }
    auto body = std::make_shared<const std::string>(value.dump());
    // Locked only for the swap, so reading and parsing a file does not hold up Body.
    std::lock_guard lock(mutex_);
    body_ = std::move(body);
    LogLine("config", "loaded " + std::to_string(value.size()) + " keys from " + path_);
    return true;
}

// The shared pointer keeps its text alive and unchanged for the caller even if a reload replaces
// it meanwhile.
std::shared_ptr<const std::string> RemoteConfig::Body() const {
    std::lock_guard lock(mutex_);
    return body_;
}

}  // namespace server
