#pragma once

#include <string>
#include <vector>

#include "platform/notifications/schedule.h"

namespace platform::notifications {

/// The per-user timer that runs a delivery at every fire time of the schedule: a systemd user
/// timer and its service, named after the data directory, with one calendar time per pending
/// reminder. Missed times (the machine was off) are caught up at the next login.
class UserTimer {
  public:
    explicit UserTimer(std::string dataDir) : dataDir_(std::move(dataDir)) {}

    /// "cube-toss-reminders-<hash of the data directory>".
    std::string UnitName() const;
    std::string ServiceText(const DeliverySettings& delivery) const;
    /// Empty when nothing is pending: the timer is then removed.
    std::string TimerText(const Schedule& schedule) const;

    /// Writes the units for the schedule and has the user manager reload and (re)start the
    /// timer, or stop it when nothing is pending. Blocks on the commands: run it off the
    /// frame. False, logged, when a unit cannot be written or a command fails.
    bool Arm(const Schedule& schedule) const;

  private:
    std::string dataDir_;
};

/// A command line for a unit file: every word quoted, with the quotes, backslashes and
/// percent signs inside escaped as systemd reads them.
std::string UnitCommandLine(const std::vector<std::string>& argv);

}  // namespace platform::notifications
