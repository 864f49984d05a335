#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/notifications/local_date_time.h"

namespace platform::notifications {

/// Where a reminder of an id stands.
enum class NotificationStatus {
    Unavailable,  ///< no notification service here: nothing can be scheduled or asked
    Unknown,      ///< nothing scheduled or showing for the id
    Scheduled,    ///< waiting for its fire time
    Delivered,    ///< showing on the desktop (a repeating one is also waiting for its next time)
};
const char* StatusName(NotificationStatus status);

/// A channel the reminders are posted on; importance follows the usual 0 (none) to 4 (high).
struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3;
};

/// One reminder as the game builds it.
struct Notification {
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    int number = -1;  ///< the badge count; -1 for none
    LocalDateTime fireTime;
    /// Seconds between deliveries of a repeating reminder; none delivers once.
    std::optional<std::int64_t> repeatInterval;
};

/// The reminder of the schedule that the player clicked to start the game.
struct NotificationIntent {
    int id = 0;
    std::string channel;
    Notification notification;
};

}  // namespace platform::notifications
