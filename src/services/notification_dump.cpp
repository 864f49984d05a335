/*
 * Copies the notification service's schedule and the manager's platform level into one JSON
 * object, without changing either.
 */
#include "services/notification_dump.h"

#include "platform/notifications/local_notifications.h"
#include "services/notification_manager.h"

using nlohmann::json;
using platform::notifications::LocalNotifications;
using platform::notifications::ScheduledEntry;

json DumpNotifications() {
    // Made an array explicitly, so an empty schedule is dumped as [] and not as null.
    json schedule = json::array();
    for (const ScheduledEntry& e : LocalNotifications::Entries())
        schedule.push_back(
            {{"id", e.id},
             {"title", e.notification.title},
             {"body", e.notification.text},
             {"number", e.notification.number},
             {"fireTime", e.notification.fireTime.ToText()},
             {"repeat",
              e.notification.repeatInterval ? json(*e.notification.repeatInterval) : json(nullptr)},
             {"status", platform::notifications::StatusName(e.Status())}});
    // Availability is derived from the reason text: an empty reason means the service is
    // available.
    json out = {{"available", LocalNotifications::UnavailableReason().empty()},
                {"unavailableReason", LocalNotifications::UnavailableReason()},
                {"schedule", schedule}};
    // Without a manager the key is left out entirely, so readers must test for it.
    if (const NotificationManager* m = NotificationManager::Instance)
        out["NotificationManager"] = {{"sdkLevel", m->sdkLevel()}};
    return out;
}
