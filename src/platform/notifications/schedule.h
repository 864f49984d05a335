#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/notifications/notification.h"

namespace platform::notifications {

/// One id of the schedule.
struct ScheduledEntry {
    int id = 0;
    std::string channel;
    Notification notification;
    bool pending = true;        ///< waiting for notification.fireTime
    std::uint32_t shownId = 0;  ///< the desktop's id of it while it shows; 0 when not showing

    NotificationStatus Status() const;
};

/// How the schedule reaches the desktop: written by the game, read by the delivery run that
/// the user timer starts.
struct DeliverySettings {
    std::string unitDir;                      ///< where the user timer's units go
    std::vector<std::string> systemctl;       ///< the user manager's control command
    std::vector<std::string> deliverCommand;  ///< what the timer runs
    std::vector<std::string> launchCommand;   ///< a click starts this with the id appended
    double clickWaitSeconds = 30;             ///< how long a delivery run waits for a click
    /// The desktop icon shown with the reminders (an icon theme name or a file path); the
    /// entries' own icon names are the phone build's resources.
    std::string appIcon;
};

/// Everything the notification layer keeps between runs.
struct Schedule {
    std::vector<NotificationChannel> channels;
    std::vector<ScheduledEntry> entries;
    std::optional<NotificationIntent> opened;  ///< the last reminder the player clicked
    bool permissionGranted = false;
    DeliverySettings delivery;

    ScheduledEntry* Find(int id);
    const ScheduledEntry* Find(int id) const;
    void Remove(int id);
    /// Entries waiting for their time, earliest first.
    std::vector<const ScheduledEntry*> Pending() const;
};

nlohmann::json ToJson(const Schedule& schedule);
nlohmann::json ToJson(const ScheduledEntry& entry);
/// A damaged part is logged and left out (a damaged entry, a channel): the rest is kept.
Schedule ScheduleFromJson(const nlohmann::json& j, const std::string& source);

}  // namespace platform::notifications
