/*
 * Turns the session's settings into the notification library's settings and passes on requests to
 * deliver due reminders. The mode chosen decides how much is filled in: only "desktop" needs the
 * unit directory and the commands.
 */
#include "app/notification_setup.h"

#include <cstdlib>
#include <filesystem>

#include "platform/notifications/delivery.h"

namespace {

namespace fs = std::filesystem;
using platform::notifications::NotificationSettings;

std::string ThisProgram() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    // If the link cannot be read, the bare program name has to do.
    return error ? "cube-toss" : self.string();
}

std::string UserUnitDir() {
    // A variable that is set but empty counts as unset. With HOME=/home/me and no XDG_CONFIG_HOME
    // the result is /home/me/.config/systemd/user.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return (fs::path(xdg) / "systemd" / "user").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".config" / "systemd" / "user").string();
    return "";
}

}  // namespace

NotificationSettings NotificationSetup(const SessionSettings& session) {
    NotificationSettings s;
    s.dataDir = session.dataDir;
    s.openedFrom = session.notificationIntent;
    // the desktop has no platform level and posts without asking
    s.platformLevel = 0;
    s.postingNeedsPermission = false;
    // "off" leaves the service at its default.
    if (session.notifications == "off") return s;
    // Anything but "desktop", an empty string included, means the store.
    if (session.notifications != "desktop") {
        s.service = NotificationSettings::Service::Store;
        return s;
    }
    s.service = NotificationSettings::Service::Desktop;
    s.unitDir = UserUnitDir();
    s.systemctl = {"systemctl", "--user"};
    const std::string self = ThisProgram();
    // Both commands name the data directory, so a process started later works on the same data.
    s.deliverCommand = {self, "--deliver-notifications", "--data-dir", session.dataDir};
    s.launchCommand = {self, "--data-dir", session.dataDir, "--notification-intent"};
    s.appIcon = "com.cubetoss.game";
    return s;
}

void ConfigureNotifications(const SessionSettings& session) {
    platform::notifications::LocalNotifications::Configure(NotificationSetup(session));
}

int DeliverNotifications(const std::string& dataDir) {
    return platform::notifications::DeliverDueReminders(dataDir, platform::LocalDateTime::Now());
}
