#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/notifications/schedule.h"

namespace platform::notifications {

/// Why the desktop cannot show reminders, or empty when it can: a session bus with the
/// freedesktop notification service on it (running or startable). Waits at most about a
/// second for the bus: call it before the first frame or off the frame.
std::string ProbeNotificationService();

/// The freedesktop notification service through libnotify. Every call talks to the session
/// bus and waits for it: never call one on the frame.
class DesktopNotifier {
  public:
    DesktopNotifier();
    ~DesktopNotifier();
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    /// False when libnotify could not start (no session bus).
    bool Ready() const { return ready_; }

    /// Shows the reminder at once; the desktop's id of it, 0 when it could not be shown.
    std::uint32_t Show(const ScheduledEntry& entry, const NotificationChannel* channel,
                       const std::string& appIcon);
    /// Takes a shown reminder off the desktop (a stale id is harmless).
    void Close(std::uint32_t shownId);

    /// Runs the desktop's events for up to `seconds`, or until every reminder shown by this
    /// object was clicked or closed. `clicked` gets the game's id of a clicked reminder,
    /// `closed` that of one closed in any way (a click closes it too).
    void WaitForAnswers(double seconds, const std::function<void(int)>& clicked,
                        const std::function<void(int)>& closed);

  private:
    struct Shown;
    bool ready_ = false;
    std::vector<std::unique_ptr<Shown>> shown_;
};

}  // namespace platform::notifications
