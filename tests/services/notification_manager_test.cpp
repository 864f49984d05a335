// The three reminders over the whole game scene: their fire times, what a start does to a
// pending, a showing and a missing reminder, their texts, and the two ways of starting
// (at once, or from the second opening on after the permission is asked).

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "online/online_db_manager.h"
#include "platform/localization/localization.h"
#include "platform/notifications/local_notifications.h"
#include "platform/services/analytics.h"
#include "services/notification_manager.h"
#include "support/game_scene_fixture.h"
#include "support/temp_dir.h"

namespace {

using platform::LocalDateTime;
using platform::notifications::LocalNotifications;
using platform::notifications::NotificationSettings;
using platform::notifications::NotificationStatus;
using platform::notifications::ScheduledEntry;

// The start time most tests use: after 20:00, so a reminder due "today at eight" would already be
// in the past, and with seconds other than zero, so that a fire time keeping or dropping them can
// be told apart.
constexpr LocalDateTime kMonday2345{2026, 12, 21, 23, 45, 30};  // a Monday

// Takes the recent events out of Analytics while counting, so a second call sees only what was
// sent in between. To check several names or services over the same events, take them once and
// count in that list.
int CountEvents(const std::string& name, platform::EventService service) {
    int n = 0;
    for (const platform::ServiceEvent& e : platform::Analytics::TakeRecent())
        if (e.name == name && e.service == service) ++n;
    return n;
}

// Matches a whole line, not a part of one. The caller passes the log in, because taking it empties
// it and several lines may have to be found in the same batch.
bool Logged(const std::vector<std::string>& log, const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
}

// Simulates one app installation across several starts. Open configures the notification service,
// puts the opening count into a preference store on disk and builds the game scene, whose
// NotificationManager then reads the time from `now`. The schedule and the preferences live in
// `dir`, so a later Open meets what an earlier one left, while tests that need a fresh schedule
// point `settings.dataDir` at a folder of their own. Change `settings` before calling Open, which
// works on a copy of them.
class NotificationManagerTest : public GameSceneFixture {
  protected:
    // No scene is built here, because each test sets its own time, level and stored values first.
    // A failed assertion in SetUp also keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(dir.Made()); }
    // The notification settings are static and outlive the fixture. They are reset here, while
    // `dir` still exists, so the next test does not begin with a schedule in a deleted folder.
    void TearDown() override { LocalNotifications::Configure({}); }

    /// Starts the app for its `opening`-th time at `now` on a platform of `level`, with the
    /// schedule kept in the test's folder across starts.
    void Open(int opening, LocalDateTime at, int level = 0) {
        now = at;
        NotificationSettings s = settings;
        s.platformLevel = level;
        // The service has to be configured before Build, since the reminders are handled while the
        // scene starts.
        LocalNotifications::Configure(s);
        auto store = std::make_unique<platform::PreferenceStore>(dir.File("prefs.sqlite"));
        store->SetString("ActiveCubesList", "");
        store->SetInt("Opening_Count", opening);
        // Drops the events of earlier starts, so that what a test takes after Open belongs to this
        // start alone.
        platform::Analytics::TakeRecent();
        Build(std::move(store));
        // The manager exists only after Build, and its clock must be replaced before the first
        // frames run. The lambda reads `now` at each call, so a test can move the time later by
        // assigning `now`, without another start. Running frames does not advance it.
        manager().clock = [this] { return now; };
        Frames(2);
    }

    NotificationManager& manager() { return *NotificationManager::Instance; }

    // Returns a copy, so an entry fetched before a later start can be compared with the one found
    // after it. A missing id fails the test without stopping it and yields a default entry.
    ScheduledEntry Entry(int id) {
        for (const ScheduledEntry& e : LocalNotifications::Entries())
            if (e.id == id) return e;
        ADD_FAILURE() << "no reminder " << id;
        return {};
    }

    /// What a delivery run leaves in the schedule when the reminder shows on the desktop.
    void Deliver(int id) {
        // Edits the schedule file directly, so it works only while `settings.dataDir` is still the
        // test's main folder.
        const std::string path = dir.File("notifications.json");
        nlohmann::json j = nlohmann::json::parse(std::ifstream(path));
        for (nlohmann::json& e : j["entries"])
            if (e["id"] == id) {
                // Any shown id other than 0 marks the reminder as showing; 1000 gets 1040. A
                // weekly reminder also stays pending for its next week, while one without a repeat
                // interval, such as 3000, is used up.
                e["shownId"] = 40 + id;
                if (e["notification"]["repeatInterval"].is_null()) e["pending"] = false;
            }
        std::ofstream(path) << j.dump();
    }

    // Static because it runs while the fixture's members are still being initialised, and so may
    // use only the folder passed to it.
    static NotificationSettings KeptIn(const TempDir& dir) {
        NotificationSettings s;
        s.service = NotificationSettings::Service::Store;
        s.dataDir = dir.Path().string();
        return s;
    }

    // Must stay declared above `settings`: members are initialised in declaration order, and
    // KeptIn reads this folder's path.
    TempDir dir;
    NotificationSettings settings = KeptIn(dir);
    LocalDateTime now = kMonday2345;
};

TEST_F(NotificationManagerTest, FireTimeIsEightPmThatManyDaysAheadKeepingTheSeconds) {
    struct Case {
        LocalDateTime now;
        int days;
        LocalDateTime fires;
    };
    const Case cases[] = {
        {kMonday2345, 1, {2026, 12, 22, 20, 0, 30}},
        {kMonday2345, 3, {2026, 12, 24, 20, 0, 30}},
        {kMonday2345, 4, {2026, 12, 25, 20, 0, 30}},
        {{2026, 12, 22, 0, 5, 0}, 1, {2026, 12, 23, 20, 0, 0}},    // just after midnight
        {{2026, 12, 21, 19, 59, 0}, 1, {2026, 12, 22, 20, 0, 0}},  // a minute before 20:00
        {{2026, 12, 21, 20, 1, 0}, 1, {2026, 12, 22, 20, 0, 0}},   // a minute after
        {{2026, 12, 21, 20, 1, 0}, 4, {2026, 12, 25, 20, 0, 0}},
        {{2026, 12, 31, 23, 59, 59}, 1, {2027, 1, 1, 20, 0, 59}},  // into the new year
        {{2028, 2, 28, 8, 10, 0}, 1, {2028, 2, 29, 20, 0, 0}},     // a leap day
    };
    // One start is enough, as FireTime depends only on the clock and the number of days. The loop
    // just moves `now`.
    Open(1, kMonday2345);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now.ToText() + " + " + std::to_string(c.days));
        now = c.now;
        // The days are counted by date, not in steps of 24 hours: at 19:59 one day ahead is still
        // tomorrow's 20:00, not the one a minute away. The hour and minute are replaced and the
        // seconds stay, so 23:59:59 gives 20:00:59.
        EXPECT_EQ(manager().FireTime(c.days).ToText(), c.fires.ToText());
    }
}

TEST_F(NotificationManagerTest, AStartLateOnMondaySchedulesTuesdayFridayAndThursdayEvenings) {
    for (const LocalDateTime start : {kMonday2345, LocalDateTime{2026, 12, 21, 8, 10, 0}}) {
        SCOPED_TRACE(start.ToText());
        LocalNotifications::Configure({});  // a fresh schedule
        // Each start gets its own folder. In a shared one the second start would find the weekly
        // reminders pending and leave them alone, and the morning case would test nothing.
        settings.dataDir = (dir.Path() / start.ToText().substr(11, 2)).string();
        Open(1, start);
        // The columns are id, weekday and number. From Monday the 21st, one day ahead is Tuesday
        // (2), four days are Friday (5) and three are Thursday (4), whatever the hour of the
        // start.
        const int expected[][3] = {{NotificationManager::OtherModeID, 2, 1},
                                   {NotificationManager::WorldRankID, 5, 2},
                                   {NotificationManager::CustomizeID, 4, 3}};
        for (const auto& [id, weekday, number] : expected) {
            const ScheduledEntry e = Entry(id);
            EXPECT_EQ(e.notification.fireTime.Weekday(), weekday) << id;
            EXPECT_EQ(e.notification.fireTime.hour, 20) << id;
            EXPECT_EQ(e.notification.fireTime.minute, 0) << id;
            EXPECT_EQ(e.notification.number, number) << id;
            EXPECT_EQ(e.Status(), NotificationStatus::Scheduled) << id;
            EXPECT_EQ(e.channel, "channel_id");
        }
        // The first two repeat every 604800 seconds, a week. The third fires once, which is why
        // later starts have to schedule it anew.
        EXPECT_EQ(Entry(1000).notification.repeatInterval, 7 * 24 * 3600);
        EXPECT_EQ(Entry(2000).notification.repeatInterval, 7 * 24 * 3600);
        EXPECT_FALSE(Entry(3000).notification.repeatInterval.has_value());
    }
}

TEST_F(NotificationManagerTest, PendingWeeklyRemindersKeepTheirTimeWhileTheProfileOneMovesBack) {
    Open(1, kMonday2345);
    const ScheduledEntry otherModes = Entry(1000), worldRank = Entry(2000);
    for (int day = 1; day <= 2; ++day) {
        SCOPED_TRACE("start on day " + std::to_string(day));
        // Ends the running scene first, so that its store no longer has the file open while the
        // new rank is written. The inner block then closes this second store before Open opens the
        // file again.
        scene.reset();
        {
            platform::PreferenceStore prefs(dir.File("prefs.sqlite"));
            prefs.SetInt("PLAYER_GLOBAL_PLACEMENT", 100 * day);
        }
        // Ten hours earlier than a full day later: Tuesday 13:45:30, then Wednesday 13:45:30. The
        // second is past the other-modes time of Tuesday 20:00:30, yet that entry keeps its first
        // time, as it repeats and no delivery has been recorded.
        const LocalDateTime later = kMonday2345.AddDays(day).AddHours(-10);
        Open(1 + day, later);
        EXPECT_EQ(Entry(1000).notification.fireTime, otherModes.notification.fireTime);
        EXPECT_EQ(Entry(2000).notification.fireTime, worldRank.notification.fireTime);
        EXPECT_EQ(Entry(2000).notification.text, worldRank.notification.text)
            << "the pending reminder keeps the rank it was scheduled with";
        EXPECT_EQ(Entry(3000).notification.fireTime, manager().FireTime(3));
        // Checks the date without relying on the manager's own calculation: the 25th after the
        // first pass, the 26th after the second.
        EXPECT_EQ(Entry(3000).notification.fireTime.day, later.AddDays(3).day);
        // the stored time follows the start even when the reminder keeps its own
        EXPECT_EQ(scene->Prefs().GetString("fireTimeDateWR"),
                  manager().FireTime(4).ToGeneralText());
    }
}

TEST_F(NotificationManagerTest,
       AShowingReminderIsTakenOffAtTheNextStartAndTheProfileOneComesBackAfter) {
    Open(1, kMonday2345);
    const ScheduledEntry otherModes = Entry(1000);
    Deliver(1000);
    Deliver(3000);
    // The weekly reminder is pending and showing at once, and showing wins. The next start acts on
    // this status.
    EXPECT_EQ(LocalNotifications::CheckScheduledNotificationStatus(1000),
              NotificationStatus::Delivered);
    EXPECT_EQ(LocalNotifications::CheckScheduledNotificationStatus(3000),
              NotificationStatus::Delivered);

    // A start that finds a reminder showing only takes it off. For the one-time reminder that
    // leaves no entry at all, so it is absent until the start after this one.
    Open(2, kMonday2345.AddDays(4));
    EXPECT_EQ(LocalNotifications::CheckScheduledNotificationStatus(3000),
              NotificationStatus::Unknown)
        << "removed from the shade, nothing new sent";
    const ScheduledEntry weekly = Entry(1000);
    EXPECT_EQ(weekly.Status(), NotificationStatus::Scheduled) << "off the shade, still weekly";
    EXPECT_EQ(weekly.shownId, 0u);
    EXPECT_EQ(weekly.notification.fireTime, otherModes.notification.fireTime)
        << "nothing new for the other-modes id";

    // Now the id is unknown, so it is scheduled again: from the 26th, three days ahead is the 29th
    // at 20:00:30.
    Open(3, kMonday2345.AddDays(5));
    EXPECT_EQ(Entry(3000).Status(), NotificationStatus::Scheduled);
    EXPECT_EQ(Entry(3000).notification.fireTime, manager().FireTime(3));
}

TEST_F(NotificationManagerTest, TheWorldRankBodyShowsTheStoredRankOrTheDefault) {
    struct Case {
        std::optional<int> stored;
        std::string atStart;  // the rank in the reminder scheduled at the start
        std::string atExit;   // and in the one refreshed as the app quits
    };
    // The start prints a stored rank as it is, even 0 or -1, and uses the default only when none
    // is stored. The refresh at exit uses the default for those two values as well.
    for (const Case& c : {Case{std::nullopt, "25483", "25483"}, Case{7, "7", "7"},
                          Case{0, "0", "25483"}, Case{-1, "-1", "25483"}}) {
        SCOPED_TRACE(c.atStart);
        LocalNotifications::Configure({});
        settings.dataDir = (dir.Path() / ("rank" + c.atStart)).string();
        now = kMonday2345;
        LocalNotifications::Configure(settings);
        // Open is not used because the rank must be in the store before Build. The in-memory store
        // also keeps one case's rank from reaching the next.
        auto store = std::make_unique<platform::PreferenceStore>(":memory:");
        store->SetString("ActiveCubesList", "");
        if (c.stored) store->SetInt("PLAYER_GLOBAL_PLACEMENT", *c.stored);
        Build(std::move(store));
        manager().clock = [this] { return now; };
        Frames(2);
        // The spaces on both sides of "today" are no-break spaces, and this comparison is exact,
        // so ordinary spaces in the text would fail it.
        EXPECT_EQ(Entry(2000).notification.text,
                  "Your world rank is " + c.atStart +
                      ". Lets break your record and rise in world rankings\u00a0today\u00a0💪");
        scene->NotifyQuit();
        const ScheduledEntry refreshed = Entry(2000);
        EXPECT_NE(refreshed.notification.text.find("is " + c.atExit + "."), std::string::npos)
            << refreshed.notification.text;
        // The refresh replaces the entry under the same id, with number 3 instead of the 2 given
        // at the start. Its time comes from the stored preference, not from the moment of
        // quitting.
        EXPECT_EQ(refreshed.notification.number, 3);
        EXPECT_EQ(refreshed.notification.fireTime.ToGeneralText(),
                  scene->Prefs().GetString("fireTimeDateWR"));
    }
}

// The reminder is scheduled at the start, before this start's ranking arrives: the rank the
// download brings goes into the pending reminder, at the reminder's own time.
TEST_F(NotificationManagerTest, ThePendingWorldRankReminderTakesTheRankThatArrivesLater) {
    Open(1, kMonday2345);
    const ScheduledEntry atStart = Entry(2000);
    // Makes sure the default rank is there first, so that finding 42 later proves a change. The
    // full stop ends the number: "is 42." does not match 420.
    ASSERT_NE(atStart.notification.text.find("is 25483."), std::string::npos);
    ASSERT_NE(OnlineDbManager::Instance, nullptr);
    OnlineDbManager::Instance->SetGlobalPlacement(42);
    const ScheduledEntry later = Entry(2000);
    EXPECT_NE(later.notification.text.find("is 42."), std::string::npos) << later.notification.text;
    EXPECT_EQ(later.notification.fireTime, atStart.notification.fireTime);
    EXPECT_EQ(later.Status(), NotificationStatus::Scheduled);
}

TEST_F(NotificationManagerTest, ADamagedStoredWorldRankTimeIsLoggedAndTheRefreshComesInSixDays) {
    Open(1, kMonday2345);
    // Text that cannot be read as a date makes the refresh fall back to six days ahead, here
    // Sunday the 27th at 20:00:30. The log is emptied next, so the line found below must come from
    // quitting.
    scene->Prefs().SetString("fireTimeDateWR", "Friday evening");
    platform::Log::TakeRecent();
    scene->NotifyQuit();
    EXPECT_EQ(Entry(2000).notification.fireTime, manager().FireTime(6));
    const std::vector<std::string> log = platform::Log::TakeRecent();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
        return l.find("fireTimeDateWR is not a date and time") != std::string::npos;
    }));
}

TEST_F(NotificationManagerTest, WherePostingNeedsPermissionTheRemindersWaitForTheSecondOpening) {
    struct Case {
        int level;
        int opening;
        bool answer;
        bool schedulesAtOnce;
        bool schedulesLater;  // 5.05 real seconds in
        const char* event;    // what the permission's answer reports, if it is asked
    };
    // Level 32 schedules at once. At 33 the first opening neither asks nor schedules, and later
    // openings do both after the delay. A declined permission changes only the event reported: the
    // reminders are scheduled all the same.
    const Case cases[] = {
        {32, 1, true, true, true, nullptr},
        {33, 1, true, false, false, nullptr},
        {33, 2, true, false, true, "Notification_Permission_Confirm_V2"},
        {33, 3, false, false, true, "Notification_Permission_Decline_V2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", opening " + std::to_string(c.opening));
        LocalNotifications::Configure({});
        // A folder for each case, so the entry counts below start from an empty schedule.
        settings.dataDir =
            (dir.Path() / ("p" + std::to_string(c.level) + "_" + std::to_string(c.opening)))
                .string();
        settings.postingNeedsPermission = c.level > 32;
        settings.permissionAnswer = c.answer;
        Open(c.opening, kMonday2345, c.level);
        EXPECT_TRUE(Logged(platform::Log::TakeRecent(), "SDK Level: " + std::to_string(c.level)));
        EXPECT_EQ(LocalNotifications::Entries().size(), c.schedulesAtOnce ? 3u : 0u);
        // The checks at 4.9 and 5.2 seconds bracket the delay of 5.05. For level 32 the count must
        // still be three at the end, showing that nothing was added twice.
        Seconds(4.9);
        EXPECT_EQ(LocalNotifications::Entries().size(), c.schedulesAtOnce ? 3u : 0u);
        Seconds(0.3);
        EXPECT_EQ(LocalNotifications::Entries().size(), c.schedulesLater ? 3u : 0u);
        const std::vector<platform::ServiceEvent> events = platform::Analytics::TakeRecent();
        for (const char* name :
             {"Notification_Permission_Confirm_V2", "Notification_Permission_Decline_V2"}) {
            const bool sent = std::any_of(events.begin(), events.end(),
                                          [&](const auto& e) { return e.name == name; });
            // Both names are checked in every case, so the wrong event fails too. The null test
            // must come first, as a std::string cannot be built from a null pointer.
            EXPECT_EQ(sent, c.event && std::string(c.event) == name) << name;
        }
    }
}

TEST_F(NotificationManagerTest, AGrantedPermissionIsNotAskedAgain) {
    settings.postingNeedsPermission = true;
    Open(2, kMonday2345, 33);
    Seconds(5.2);
    platform::Log::TakeRecent();
    // Same folder and settings as the start before, so the permission granted there still holds.
    // Open also clears that start's events, so the zero below counts this start only.
    Open(3, kMonday2345, 33);
    Seconds(5.2);
    EXPECT_TRUE(Logged(platform::Log::TakeRecent(), "permission granted!!"));
    EXPECT_EQ(CountEvents("Notification_Permission_Confirm_V2", platform::EventService::Analytics),
              0);
}

TEST_F(NotificationManagerTest, TheSecondOpeningIsReportedOnceToBothServices) {
    for (int opening = 1; opening <= 3; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening));
        Open(opening, kMonday2345);
        // Taken once and counted for each service. CountEvents would empty the list on its first
        // call and leave nothing for the second service.
        const std::vector<platform::ServiceEvent> events = platform::Analytics::TakeRecent();
        for (const auto service :
             {platform::EventService::Analytics, platform::EventService::Attribution})
            EXPECT_EQ(std::count_if(events.begin(), events.end(),
                                    [&](const platform::ServiceEvent& e) {
                                        return e.name == "Second_Open" && e.service == service;
                                    }),
                      opening == 2 ? 1 : 0);
    }
}

TEST_F(NotificationManagerTest, TheTextsFollowTheLanguageAndAnUnknownOneFallsBackToEnglish) {
    struct Case {
        const char* language;
        const char* title;
    };
    for (const Case c :
         {Case{"Turkish", "Farklı Oyun Modları 🎲"}, Case{"Korean", "다양한 게임 모드 🎲"},
          Case{"Japanese", "さまざまなゲームモード 🎲"}, Case{"Arabic", "Different Game Modes 🎲"}}) {
        SCOPED_TRACE(c.language);
        LocalNotifications::Configure({});
        settings.dataDir = (dir.Path() / c.language).string();
        LocalNotifications::Configure(settings);
        auto store = std::make_unique<platform::PreferenceStore>(":memory:");
        store->SetString("ActiveCubesList", "");
        // The language has to be stored before Build, so the store is made by hand. Arabic stands
        // for a language without texts of its own and gets the English title.
        store->SetString("Language", c.language);
        Build(std::move(store));
        Frames(2);
        EXPECT_EQ(Entry(1000).notification.title, c.title);
    }
}

TEST_F(NotificationManagerTest, TheReminderThatOpenedTheAppIsLogged) {
    Open(1, kMonday2345);
    EXPECT_TRUE(Logged(platform::Log::TakeRecent(), "Notification_IntentData is Null"));
    // Acts as if the app had been opened by tapping the world-rank reminder. The 2 logged below is
    // the number that reminder is scheduled with at a start.
    settings.openedFrom = 2000;
    Open(2, kMonday2345.AddDays(5));
    const std::vector<std::string> log = platform::Log::TakeRecent();
    EXPECT_TRUE(Logged(log, "Notification_Number: 2"));
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
        return l.starts_with("Notification_IntentData: Id: 2000") &&
               l.find("World Rank") != std::string::npos;
    }));
}

TEST_F(NotificationManagerTest, WithoutANotificationServiceNothingIsScheduledAndOneLineSaysWhy) {
    platform::Log::TakeRecent();
    settings.service = NotificationSettings::Service::None;
    Open(1, kMonday2345);
    EXPECT_TRUE(LocalNotifications::Entries().empty());
    // 4000 belongs to none of the three reminders. Without a service it too reads Unavailable, not
    // Unknown, so the two states stay distinct.
    for (const int id : {1000, 2000, 3000, 4000})
        EXPECT_EQ(LocalNotifications::CheckScheduledNotificationStatus(id),
                  NotificationStatus::Unavailable);
    const std::vector<std::string> log = platform::Log::TakeRecent();
    // Exactly one line, although three reminders are attempted. The log was emptied before the
    // start so that earlier lines do not count.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) {
                                return l.starts_with("Notifications unavailable: ");
                            }),
              1);
    EXPECT_TRUE(Logged(log, "CP DateTime: " + manager().FireTime(3).ToGeneralText()))
        << "the reminders are still built and logged";
}

}  // namespace
