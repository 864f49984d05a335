#pragma once

#include <string>
#include <vector>

namespace platform {

/// The crash log: text lines about failures of the remote services and the ad SDK, kept for
/// the developers. Each line becomes one JSON object {"time": milliseconds since 1970,
/// "message": text} in "crashlog.jsonl" in the data directory (nowhere before a directory is
/// set), and the lines since the last TakeRecent are kept for the headless state dump.
/// Appending never fails the caller: a file that cannot be written is logged.
class CrashLog {
  public:
    /// Where the file goes; empty keeps lines in memory only.
    static void SetDataDirectory(const std::string& dir);
    static void Append(const std::string& line);
    static std::vector<std::string> TakeRecent();
};

}  // namespace platform
