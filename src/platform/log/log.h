#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace platform {

/// The engine log: plain text lines, written to standard error and kept in memory so that the
/// headless runner can report the lines written since it last asked.
class Log {
  public:
    static void Info(std::string_view line);
    static void Warning(std::string_view line);
    static void Error(std::string_view line);

    /// Lines written since the previous call (oldest first), as "level: text" is not wanted by
    /// readers: each entry is the plain line.
    static std::vector<std::string> TakeRecent();

    /// Lines are echoed to standard error unless silenced (tests silence it).
    static void SetEcho(bool echo);
};

/// Appends one JSON object per line to a file in the data directory (crash log, analytics,
/// attribution). Failures to write are reported in the engine log, never raised.
class JsonLinesSink {
  public:
    explicit JsonLinesSink(std::string path) : path_(std::move(path)) {}
    void Append(const nlohmann::json& record) const;
    /// The same, keeping the members in the order they were added.
    void Append(const nlohmann::ordered_json& record) const;
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace platform
