// The desktop's notification service end to end: a reminder scheduled a few seconds ahead is
// written into the user timer's units, and when the timer's command runs at that time the
// reminder appears on a session bus of the test's own; a click starts the game with its id.

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "fake_notification_server.h"
#include "platform/log/log.h"
#include "platform/notifications/local_notifications.h"
#include "platform/notifications/user_timer.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

using namespace platform::notifications;
using platform::LocalDateTime;

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

template <class F>
bool WaitFor(F done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Runs a command as the user timer would; the caller waits for it.
pid_t Start(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    return posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) == 0 ? pid : -1;
}

bool Reaped(pid_t pid, double seconds) {
    return WaitFor([pid] { return waitpid(pid, nullptr, WNOHANG) == pid; }, seconds);
}

Notification Reminder(const std::string& title, LocalDateTime at, bool weekly) {
    Notification n;
    n.title = title;
    n.text = "body of " + title;
    n.number = 3;
    n.fireTime = at;
    if (weekly) n.repeatInterval = 7 * 24 * 3600;
    return n;
}

// The desktop's services in a session bus of their own, with our notification service on it.
class DesktopNotifications : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.Made());
        std::string error;
        if (!server.Start(error)) {
            if (error == "dbus-daemon could not be started")
                GTEST_SKIP() << "dbus-daemon is missing (scripts/install-deps installs it)";
            FAIL() << error;
        }
        setenv("DBUS_SESSION_BUS_ADDRESS", server.Address().c_str(), 1);
    }

    // Desktop delivery into the test's folder; there is no user manager here, so a test runs
    // what the timer would.
    NotificationSettings DesktopSettings() const {
        NotificationSettings s;
        s.service = NotificationSettings::Service::Desktop;
        s.dataDir = dir.File("data");
        s.unitDir = dir.File("units");
        s.deliverCommand = {CUBE_GAME_BIN, "--deliver-notifications", "--data-dir", s.dataDir};
        return s;
    }

    TempDir dir;
    FakeNotificationServer server;
};

TEST_F(DesktopNotifications, AReminderFiveSecondsAheadAppearsOnTheBusAndAClickStartsTheGame) {
    NotificationSettings s = DesktopSettings();
    const std::string data = s.dataDir;
    s.launchCommand = {"/bin/sh", "-c", "echo \"$1\" > " + dir.File("clicked"), "sh"};
    s.clickWaitSeconds = 20;
    LocalNotifications::Configure(s);
    ASSERT_EQ(LocalNotifications::UnavailableReason(), "");

    LocalNotifications::RegisterNotificationChannel({"channel_id", "Default Channel", "", 4});
    const LocalDateTime fire = LocalDateTime::Now().AddSeconds(5);
    LocalNotifications::SendNotificationWithExplicitID(Reminder("Profile", fire, false),
                                                       "channel_id", 3000);
    LocalNotifications::SendNotificationWithExplicitID(Reminder("Modes", fire, true), "channel_id",
                                                       1000);
    LocalNotifications::Flush();  // the timer is armed off the caller's thread
    const std::string unit = dir.File("units/" + UserTimer(data).UnitName());
    EXPECT_NE(Slurp(unit + ".timer").find("OnCalendar=" + fire.ToText() + "\n"), std::string::npos)
        << Slurp(unit + ".timer");
    EXPECT_NE(Slurp(unit + ".service").find("ExecStart=" + UnitCommandLine(s.deliverCommand)),
              std::string::npos);
    EXPECT_EQ(LocalNotifications::CheckScheduledNotificationStatus(3000),
              NotificationStatus::Scheduled);
    EXPECT_TRUE(server.WaitForShown(1, 0.5).empty()) << "nothing shows before its time";

    ASSERT_TRUE(WaitFor([&] { return LocalDateTime::Now() >= fire; }, 10));
    const pid_t delivery = Start(s.deliverCommand);
    ASSERT_GT(delivery, 0);
    const std::vector<FakeNotificationServer::Shown> shown = server.WaitForShown(2, 20);
    ASSERT_EQ(shown.size(), 2u);
    std::map<std::string, FakeNotificationServer::Shown> byTitle;
    for (const auto& n : shown) byTitle[n.summary] = n;
    EXPECT_EQ(byTitle["Profile"].body, "body of Profile");
    EXPECT_EQ(byTitle["Profile"].appName, "Cube Toss");
    EXPECT_EQ(byTitle["Profile"].number, 3);
    EXPECT_NE(
        std::find(byTitle["Profile"].actions.begin(), byTitle["Profile"].actions.end(), "default"),
        byTitle["Profile"].actions.end());
    ASSERT_TRUE(WaitFor(
        [] {
            return LocalNotifications::CheckScheduledNotificationStatus(3000) ==
                   NotificationStatus::Delivered;
        },
        10));
    // the weekly one shows and already waits for next week, on the re-armed timer
    EXPECT_EQ(LocalNotifications::CheckScheduledNotificationStatus(1000),
              NotificationStatus::Delivered);
    // The delivery re-arms the timer after it has written the schedule, so on a busy machine
    // the timer may still hold this week's time when the schedule already says delivered.
    const std::string nextWeek = "OnCalendar=" + fire.AddDays(7).ToText();
    EXPECT_TRUE(
        WaitFor([&] { return Slurp(unit + ".timer").find(nextWeek) != std::string::npos; }, 10))
        << Slurp(unit + ".timer");

    server.Click(byTitle["Profile"].id);
    server.Dismiss(byTitle["Modes"].id);
    ASSERT_TRUE(WaitFor([&] { return Slurp(dir.File("clicked")) == "3000\n"; }, 10))
        << "the click starts the game with the reminder's id";
    const bool reaped = Reaped(delivery, 20);
    if (!reaped) kill(delivery, SIGKILL), waitpid(delivery, nullptr, 0);
    EXPECT_TRUE(reaped) << "the delivery ends once every reminder was answered";
    EXPECT_EQ(LocalNotifications::CheckScheduledNotificationStatus(3000),
              NotificationStatus::Unknown);
    EXPECT_EQ(LocalNotifications::CheckScheduledNotificationStatus(1000),
              NotificationStatus::Scheduled);

    // the game the click started reports it as its opening
    s.openedFrom = 3000;
    LocalNotifications::Configure(s);
    const std::optional<NotificationIntent> intent =
        LocalNotifications::GetLastNotificationIntent();
    ASSERT_TRUE(intent.has_value());
    EXPECT_EQ(intent->id, 3000);
    EXPECT_EQ(intent->notification.title, "Profile");
}

TEST_F(DesktopNotifications, CancellingAShowingReminderClosesItOnTheDesktop) {
    NotificationSettings s = DesktopSettings();
    s.clickWaitSeconds = 0;  // shows and goes: the reminder stays on the desktop
    LocalNotifications::Configure(s);
    LocalNotifications::SendNotificationWithExplicitID(
        Reminder("Rank", LocalDateTime::Now().AddSeconds(-1), false), "channel_id", 2000);
    const pid_t delivery = Start(s.deliverCommand);
    ASSERT_TRUE(Reaped(delivery, 20));
    ASSERT_EQ(server.WaitForShown(1, 5).size(), 1u);
    ASSERT_EQ(LocalNotifications::CheckScheduledNotificationStatus(2000),
              NotificationStatus::Delivered);

    LocalNotifications::CancelDisplayedNotification(2000);
    EXPECT_EQ(LocalNotifications::CheckScheduledNotificationStatus(2000),
              NotificationStatus::Unknown);
    LocalNotifications::Flush();
    EXPECT_EQ(server.Closed(), std::vector<std::uint32_t>{server.WaitForShown(1, 0)[0].id});
}

TEST(DesktopNotificationsWithoutABus, EveryIdIsUnavailableAndOneLineSaysWhy) {
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    TempDir dir;
    ASSERT_TRUE(dir.Made());
    platform::Log::SetEcho(false);
    platform::Log::TakeRecent();
    NotificationSettings s;
    s.service = NotificationSettings::Service::Desktop;
    s.dataDir = dir.File("data");
    s.unitDir = dir.File("units");
    LocalNotifications::Configure(s);
    const std::vector<std::string> log = platform::Log::TakeRecent();
    ASSERT_EQ(log.size(), 1u);
    // "no session bus", or, where a test before in this process left the bus's client behind,
    // "no notification service on the session bus"
    EXPECT_TRUE(log[0].starts_with("Notifications unavailable: no ")) << log[0];
    EXPECT_NE(log[0].find("session bus"), std::string::npos) << log[0];
    LocalNotifications::SendNotificationWithExplicitID(
        Reminder("Rank", LocalDateTime::Now().AddDays(1), false), "channel_id", 2000);
    EXPECT_EQ(LocalNotifications::CheckScheduledNotificationStatus(2000),
              NotificationStatus::Unavailable);
    EXPECT_FALSE(std::filesystem::exists(dir.File("units"))) << "no timer is armed";
}

}  // namespace
