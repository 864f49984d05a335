#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/notifications/notification.h"
#include "platform/notifications/schedule.h"

namespace platform::notifications {

/// How this run reaches a notification service.
struct NotificationSettings {
    enum class Service {
        None,     ///< nothing: every id is unavailable
        Store,    ///< the schedule is kept (in dataDir, or in memory) but nothing delivers it
        Desktop,  ///< kept in dataDir, delivered by the user timer as desktop notifications
    };
    Service service = Service::None;
    /// The platform's level the game reads to decide how it schedules; the desktop has none.
    int platformLevel = 0;
    /// Whether posting needs the player's permission (the desktop never asks).
    bool postingNeedsPermission = false;
    /// The player's answer when asked, where asking has no dialog of its own.
    bool permissionAnswer = true;
    std::string dataDir;
    /// Desktop: where the timer's units go (empty: no user timer) and the user manager's
    /// control command (empty: the units are written and someone else starts them).
    std::string unitDir;
    std::vector<std::string> systemctl;
    std::vector<std::string> deliverCommand;
    std::vector<std::string> launchCommand;
    double clickWaitSeconds = 30;
    std::string appIcon;
    /// The id of the reminder the player clicked to start this run.
    std::optional<int> openedFrom;
};

/// The local notification service the game schedules its reminders with. Every call answers at
/// once on the main thread; what needs the session bus or the user manager (taking a reminder
/// off the desktop, arming the timer) runs on a worker thread.
class LocalNotifications {
  public:
    /// Replaces the service; the previous one's queued work finishes first. Desktop: looks for
    /// the notification service and the user timer (waits up to about a second for the bus,
    /// before the first frame); without either every id is unavailable and one line says why.
    static void Configure(const NotificationSettings& settings);
    static const NotificationSettings& Settings();
    /// Empty when the service is available.
    static const std::string& UnavailableReason();

    static void RegisterNotificationChannel(const NotificationChannel& channel);
    static std::optional<NotificationIntent> GetLastNotificationIntent();
    static NotificationStatus CheckScheduledNotificationStatus(int id);
    static void SendNotificationWithExplicitID(const Notification& notification,
                                               const std::string& channel, int id);
    /// Replaces content and fire time of a reminder that is still waiting; anything else is
    /// left alone.
    static void UpdateScheduledNotification(int id, const Notification& notification,
                                            const std::string& channel);
    /// Takes the reminder of `id` off the desktop; a repeating one keeps its next time.
    static void CancelDisplayedNotification(int id);

    /// The whole schedule (empty when unavailable), for the state dump.
    static std::vector<ScheduledEntry> Entries();
    /// Waits for the worker's queued jobs (before the process exits, and in tests).
    static void Flush();
};

/// The runtime permission to post notifications.
class NotificationPermission {
  public:
    struct Callbacks {
        std::function<void(const std::string& permission)> granted;
        std::function<void(const std::string& permission)> denied;
    };
    static bool HasUserAuthorizedPermission(const std::string& permission);
    /// Asks the player; exactly one callback answers. A granted permission is remembered.
    static void RequestUserPermission(const std::string& permission, const Callbacks& callbacks);
};

}  // namespace platform::notifications
