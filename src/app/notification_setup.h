#pragma once

#include <string>

#include "app/game_session.h"
#include "platform/notifications/local_notifications.h"

/// The notification service of a run: the desktop's (a schedule in the data directory, a
/// systemd user timer in $XDG_CONFIG_HOME/systemd/user that runs this program's delivery), a
/// schedule that is only kept, or none.
platform::notifications::NotificationSettings NotificationSetup(const SessionSettings& session);
void ConfigureNotifications(const SessionSettings& session);
/// The user timer's run: shows the due reminders of `dataDir`; the process's exit status.
int DeliverNotifications(const std::string& dataDir);
