#pragma once

#include <functional>
#include <string>

#include "platform/notifications/schedule.h"

namespace platform::notifications {

/// The schedule kept as "notifications.json" in a data directory, or in memory without one.
/// The game and a delivery run may change it at the same moment, so every change reads the
/// file, edits it and writes it back under a lock on a file beside it; the write goes through
/// a temporary file so a crash leaves either the old or the new schedule.
class ScheduleStore {
  public:
    static constexpr const char* kFileName = "notifications.json";

    /// Empty `dataDir`: in memory.
    explicit ScheduleStore(std::string dataDir = "");

    Schedule Read() const;
    /// Reads, lets `edit` change the schedule, writes it back; returns what was written.
    Schedule Modify(const std::function<void(Schedule&)>& edit);
    const std::string& DataDir() const { return dataDir_; }
    std::string Path() const;

  private:
    Schedule ReadUnlocked() const;
    void WriteUnlocked(const Schedule& schedule) const;

    std::string dataDir_;
    Schedule memory_;
};

}  // namespace platform::notifications
