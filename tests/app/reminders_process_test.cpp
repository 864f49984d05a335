// The reminders as the game's runners start them: the headless runner keeps the schedule in
// its data directory and dumps it; the window's desktop service says in one line why it cannot
// work on a machine without a session; the user timer's delivery run fails cleanly there.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game_process.h"

namespace {

using testing::HasSubstr;

// Runs the game as a child process and judges it by its exit code, its standard error and the JSON
// it prints. The headless tests go through DumpAfterStart, which lets the game start, asks for its
// state and hands back the notifications part together with the log. The delivery test launches by
// itself because it expects a failing exit code. The launches here take their environment from
// NoSession, and runs within one test share one data directory, so a later run starts on what an
// earlier one stored.
class RemindersProcessTest : public GameProcessTest {
  protected:
    /// A session without a bus or a user manager, whose config folder is the test's own.
    std::vector<std::string> NoSession() const {
        // The bus address names a path that nothing here creates, so a connection has nothing to
        // reach. XDG_CONFIG_HOME lies inside the test's folder, which lets the tests check that no
        // config folder appears.
        return {"XDG_RUNTIME_DIR=" + dir.File(""), "XDG_CONFIG_HOME=" + dir.File("config"),
                "DBUS_SESSION_BUS_ADDRESS=unix:path=" + dir.File("no-bus")};
    }

    // `err` is replaced on each call, so a test that starts the game twice must check the first
    // log before the second start.
    json DumpAfterStart(std::vector<std::string> extraArgs, std::string& err) {
        std::vector<std::string> args = {"--headless", "--data-dir", DataDir()};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        // The game has a five-second loading screen, so 6.5 seconds reach past it before the state
        // is asked for. The state command must stay last, because only the last answer is read.
        ChildLaunch launch =
            Launch(args, WriteScript({R"({"cmd":"advance","seconds":6.5})", R"({"cmd":"state"})"}));
        launch.setEnv = NoSession();
        const ChildResult r = Child(launch).Wait();
        err = r.err;
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const std::vector<json> answers = JsonLines(r.out);
        // Without output there is no last element to read; the empty object makes the callers'
        // value() fall back to the default they pass.
        return answers.empty() ? json::object() : answers.back()["notifications"];
    }
};

TEST_F(RemindersProcessTest, TheHeadlessDumpShowsTheScheduleKeptInTheDataDirectory) {
    std::string err;
    const json n = DumpAfterStart({}, err);
    // The default is false so that a dump lacking the key fails here; the test without a session
    // passes true for the same reason.
    ASSERT_TRUE(n.value("available", false)) << n.dump();
    ASSERT_EQ(n["schedule"].size(), 3u) << n.dump();
    struct Row {
        int id, number;
        const char* title;
        // A json value, so that one column can hold either a number or the null of a reminder that
        // does not repeat.
        json repeat;
    };
    const Row rows[] = {{1000, 1, "Different Game Modes 🎲", 604800},
                        {2000, 2, "World Rank 📋", 604800},
                        {3000, 3, "Username and Country 🌎", nullptr}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const auto e = std::find_if(n["schedule"].begin(), n["schedule"].end(),
                                    [&](const json& x) { return x["id"] == row.id; });
        // Must stop the test on a missing id, since the lines below dereference the iterator.
        ASSERT_NE(e, n["schedule"].end());
        EXPECT_EQ((*e)["number"], row.number);
        EXPECT_EQ((*e)["title"], row.title);
        EXPECT_EQ((*e)["repeat"], row.repeat);
        EXPECT_EQ((*e)["status"], "Scheduled");
        // Only the hour and minute are fixed; the date and the seconds may vary.
        EXPECT_THAT((*e)["fireTime"].get<std::string>(), HasSubstr(" 20:00:"));
    }
    EXPECT_TRUE(std::filesystem::exists(DataDir() + "/notifications.json"));
    EXPECT_FALSE(std::filesystem::exists(dir.File("config"))) << "a headless run arms no timer";
}

TEST_F(RemindersProcessTest, AGameStartedByAReminderLogsItAsItsOpening) {
    std::string err;
    DumpAfterStart({}, err);
    EXPECT_THAT(err, HasSubstr("Notification_IntentData is Null"));
    DumpAfterStart({"--notification-intent", "1000"}, err);
    EXPECT_THAT(err, HasSubstr("Notification_IntentData: Id: 1000, Channel: channel_id, Title: "
                               "Different Game Modes 🎲"));
    EXPECT_THAT(err, HasSubstr("Notification_Number: 1"));
}

TEST_F(RemindersProcessTest, WithoutASessionTheDesktopServiceSaysWhyInOneLineAndSchedulesNothing) {
    struct Case {
        const char* mode;
        const char* reason;
    };
    for (const Case c : {Case{"desktop", "no user timer (no systemd user manager in this session)"},
                         Case{"off", "no notification service is configured"}}) {
        SCOPED_TRACE(c.mode);
        std::string err;
        const json n = DumpAfterStart({"--notifications", c.mode}, err);
        EXPECT_FALSE(n.value("available", true));
        EXPECT_EQ(n["unavailableReason"], c.reason);
        EXPECT_TRUE(n["schedule"].empty());
        // Exactly one line: a second report of the same reason would fail as surely as none.
        EXPECT_EQ(Count(err, "Notifications unavailable: "), 1) << err;
        EXPECT_FALSE(std::filesystem::exists(dir.File("config")));
    }
}

TEST_F(RemindersProcessTest, TheTimersDeliveryRunWithoutANotificationServiceFailsAndSaysWhy) {
    ChildLaunch launch = Launch({"--deliver-notifications", "--data-dir", DataDir()}, "/dev/null");
    launch.setEnv = NoSession();
    const ChildResult r = Child(launch).Wait();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr("nothing can be delivered: "));
}

}  // namespace
