// The schedule as kept between runs: damaged files and entries, the dates it is written in,
// and the user timer's units it gives.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <future>

#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "platform/notifications/schedule_store.h"
#include "platform/notifications/user_timer.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

using namespace platform::notifications;
using platform::LocalDateTime;

ScheduledEntry Entry(int id, LocalDateTime at) {
    ScheduledEntry e;
    e.id = id;
    e.channel = "channel_id";
    e.notification.title = "title " + std::to_string(id);
    e.notification.fireTime = at;
    return e;
}

TEST(ScheduleStore, AChangeSurvivesTheNextRunAndADamagedFileIsKeptAsideForAnEmptySchedule) {
    TempDir dir;
    ASSERT_TRUE(dir.Made());
    // Each step uses a new ScheduleStore, so what Read() returns has come from the file and not
    // from an object's memory.
    ScheduleStore(dir.Path().string()).Modify([](Schedule& s) {
        s.entries.push_back(Entry(1000, {2026, 12, 25, 20, 0, 5}));
    });
    const Schedule read = ScheduleStore(dir.Path().string()).Read();
    ASSERT_EQ(read.entries.size(), 1u);
    EXPECT_EQ(read.entries[0].notification.fireTime.ToText(), "2026-12-25 20:00:05");

    std::ofstream(dir.File("notifications.json")) << "{\"entries\": [";
    platform::Log::SetEcho(false);
    platform::Log::TakeRecent();
    EXPECT_TRUE(ScheduleStore(dir.Path().string()).Read().entries.empty());
    EXPECT_EQ(platform::Log::TakeRecent().size(), 1u);
    std::ifstream kept(dir.File("notifications.json.damaged"));
    EXPECT_TRUE(kept.good());
}

// The game starts programs (the user timer's tools, a replay's window) while another of its
// threads may hold the schedule's lock: a program started then must not take the lock along
// and keep it for as long as it runs.
TEST(ScheduleStore, AProgramStartedWhileTheLockIsHeldDoesNotKeepIt) {
    TempDir dir;
    ASSERT_TRUE(dir.Made());
    ScheduleStore store(dir.Path().string());
    pid_t child = -1;
    // The callback runs with the schedule's lock held, so the child starts at the very moment when
    // it could inherit it.
    store.Modify([&](Schedule&) {
        char sleep[] = "/bin/sleep", seconds[] = "30";
        char* argv[] = {sleep, seconds, nullptr};
        ASSERT_EQ(posix_spawn(&child, argv[0], nullptr, nullptr, argv, environ), 0);
    });
    // A failed ASSERT inside the lambda leaves the lambda alone, so child is checked here before
    // it is used: kill with -1 would signal far more than one process.
    ASSERT_GT(child, 0);
    // A blocked Read() would hang the test, so it runs on another thread. The 10 s limit is
    // shorter than the child's 30 s of sleep, so a kept lock shows as a timeout.
    auto read = std::async(std::launch::async, [&] { return store.Read(); });
    const bool readInTime = read.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // The child must die before the test returns: the future from std::async waits for its thread
    // when destroyed, and a lock kept by the child would hold that thread up.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(readInTime) << "the started program held the schedule's lock";
}

TEST(ScheduleStore, ADamagedEntryIsLeftOutAndTheOthersStay) {
    const nlohmann::json good = ToJson(Entry(1000, {2026, 12, 25, 20, 0, 5}));
    nlohmann::json badTime = ToJson(Entry(2000, {2026, 12, 25, 20, 0, 5}));
    badTime["notification"]["fireTime"] = "2026-02-30 20:00:00";
    nlohmann::json badRepeat = ToJson(Entry(3000, {2026, 12, 25, 20, 0, 5}));
    badRepeat["notification"]["repeatInterval"] = -5;
    nlohmann::json noId = ToJson(Entry(4000, {2026, 12, 25, 20, 0, 5}));
    noId.erase("id");
    platform::Log::SetEcho(false);
    platform::Log::TakeRecent();
    // Five items go in, the last not even an object: one stays and four are dropped.
    const Schedule s =
        ScheduleFromJson({{"entries", {good, badTime, badRepeat, noId, "not an entry"}}}, "test");
    ASSERT_EQ(s.entries.size(), 1u);
    EXPECT_EQ(s.entries[0].id, 1000);
    EXPECT_EQ(platform::Log::TakeRecent().size(), 4u) << "one line per damaged entry";
}

TEST(LocalDateTime, TheGeneralTextReadsBackAndAnythingElseIsRefused) {
    const LocalDateTime t{2026, 2, 28, 20, 0, 7};
    EXPECT_EQ(t.ToGeneralText(), "02/28/2026 20:00:07");
    EXPECT_EQ(LocalDateTime::FromGeneralText(t.ToGeneralText()), t);
    // 2026 is no leap year, so 02/29 is refused and not moved on to 03/01. Hour 24 and extra text
    // after the time are refused too.
    for (const char* bad : {"", "02/29/2026 20:00:07", "13/01/2026 20:00:07", "02/28/2026 24:00:00",
                            "02/28/2026 20:00:07 PM", "Friday evening", "2026-02-28 20:00:07"})
        EXPECT_FALSE(LocalDateTime::FromGeneralText(bad).has_value()) << bad;
    // 23:00 plus two hours carries through day, month and year, and 00:10 minus 11 minutes goes
    // back across the same border to 23:59.
    EXPECT_EQ(LocalDateTime({2026, 12, 31, 23, 0, 0}).AddHours(2).ToText(), "2027-01-01 01:00:00");
    EXPECT_EQ(LocalDateTime({2027, 1, 1, 0, 10, 0}).AddMinutes(-11).ToText(),
              "2026-12-31 23:59:00");
}

TEST(UserTimer, OneCalendarTimePerPendingReminderAndACommandLineThatSurvivesQuoting) {
    Schedule s;
    s.entries = {Entry(3000, {2026, 12, 24, 20, 0, 1}), Entry(1000, {2026, 12, 22, 20, 0, 1}),
                 Entry(2000, {2026, 12, 25, 20, 0, 1})};
    s.entries[2].pending = false;  // delivered, not repeating: no time of its own any more
    const std::string timer = UserTimer("/data").TimerText(s);
    // The entries are stored as the 24th, 22nd and 25th; finding both lines as one text proves
    // that they come out sorted with nothing between them.
    EXPECT_NE(timer.find("OnCalendar=2026-12-22 20:00:01\nOnCalendar=2026-12-24 20:00:01\n"),
              std::string::npos)
        << timer;
    EXPECT_EQ(timer.find("2026-12-25"), std::string::npos);
    EXPECT_NE(timer.find("[Install]\nWantedBy=timers.target\n"), std::string::npos)
        << "enabled, it outlives a restart of the machine";
    s.entries.clear();
    EXPECT_EQ(UserTimer("/data").TimerText(s), "") << "nothing pending: no timer";
    // Inside the quotes, a quote and a backslash each gain a backslash, and % is doubled because
    // systemd expands % specifiers in unit files.
    EXPECT_EQ(UnitCommandLine({"/opt/my games/cube-toss", "--data-dir", "/home/a\"b\\c/100%"}),
              "\"/opt/my games/cube-toss\" \"--data-dir\" \"/home/a\\\"b\\\\c/100%%\"");
    // The unit's name depends on the data directory, so two directories keep separate timers and
    // one finds its own again.
    EXPECT_NE(UserTimer("/a").UnitName(), UserTimer("/b").UnitName());
    EXPECT_EQ(UserTimer("/a").UnitName(), UserTimer("/a").UnitName());
}

}  // namespace
