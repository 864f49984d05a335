#pragma once

#include <string>

#include "platform/notifications/local_date_time.h"

namespace platform::notifications {

/// What the user timer runs: shows every reminder of `dataDir`'s schedule whose time has come
/// as a desktop notification, moves a repeating one to its next time, re-arms the timer, and
/// then waits a little for the player: a click starts the game with the reminder's id, and a
/// reminder closed on the desktop is no longer reported as showing. 0 on success; 1 when the
/// desktop has no notification service (logged; the schedule is left as it was).
int DeliverDueReminders(const std::string& dataDir, const LocalDateTime& now);

}  // namespace platform::notifications
