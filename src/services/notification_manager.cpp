/*
 * Builds three local reminders from translated texts and hands them to the platform's notification
 * service under fixed ids. Start reads the platform level, which decides between scheduling at
 * once and scheduling after a delay with a permission request. Each reminder is composed first and
 * then applied by one of two rules, which look up the status of its id to choose between sending,
 * updating, clearing or leaving it. The world-rank fire time is also stored in the preferences,
 * where the refresh at exit picks it up to rewrite a reminder that is still pending.
 */
#include "services/notification_manager.h"

#include "platform/localization/localization.h"
#include "platform/log/log.h"
#include "platform/notifications/local_notifications.h"
#include "platform/services/analytics.h"

using platform::LocalDateTime;
using platform::Log;
using platform::notifications::LocalNotifications;
using platform::notifications::Notification;
using platform::notifications::NotificationPermission;
using platform::notifications::NotificationStatus;

namespace {

// In seconds: 7 * 24 * 3600 = 604800.
constexpr std::int64_t kWeek = 7 * 24 * 3600;

// Replaces only the first occurrence; a text without the placeholder comes back unchanged, so a
// translation may leave it out.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    if (const size_t at = text.find(from); at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

std::string Describe(const platform::notifications::NotificationIntent& intent) {
    const Notification& n = intent.notification;
    return "Id: " + std::to_string(intent.id) + ", Channel: " + intent.channel +
           ", Title: " + n.title + ", Text: " + n.text + ", Number: " + std::to_string(n.number) +
           ", FireTime: " + n.fireTime.ToText();
}

}  // namespace

void NotificationManager::Awake() {
    RegisterInstance(this);
}

// Expects the opening count to be in the preferences already; a missing count reads as 0, which
// neither reports a second opening nor starts the delayed path.
void NotificationManager::Start() {
    const int count = scene().Prefs().GetInt("Opening_Count", 0);
    if (count == 2) {
        platform::Analytics::LogEvent("Second_Open");
        platform::Analytics::LogAttributionEvent("Second_Open");
    }
    // Must be set before either path below, because InitializeAndroidNotifications tests it to
    // decide whether to ask for the permission.
    sdkLevel_ = GetSDKLevel();
    LogOpeningIntent();
    // Up to level 32 the reminders are scheduled on every opening, the first included; from 33 on,
    // count 0 or 1 schedules nothing.
    if (sdkLevel_ <= 32)
        InitializeAndroidNotifications();
    else if (count >= 2)
        // posting needs the permission here: not on the first opening, and not in the rush
        // of the start
        StartCoroutine(InitWithDelay(5.05));
}

int NotificationManager::GetSDKLevel() {
    const int level = LocalNotifications::Settings().platformLevel;
    Log::Info("SDK Level: " + std::to_string(level));
    return level;
}

void NotificationManager::LogOpeningIntent() {
    const auto intent = LocalNotifications::GetLastNotificationIntent();
    if (!intent) {
        Log::Info("Notification_IntentData is Null");
        return;
    }
    Log::Info("Notification_IntentData: " + Describe(*intent));
    Log::Info("Notification_Number: " + std::to_string(intent->notification.number));
}

platform::Task NotificationManager::InitWithDelay(double seconds) {
    // Waits in real time, so a slowed or paused game clock does not hold the reminders back.
    co_await platform::WaitSecondsRealtime(seconds);
    InitializeAndroidNotifications();
}

platform::Task NotificationManager::InitiOSWithDelay(double seconds) {
    co_await platform::WaitSecondsRealtime(seconds);
}

// Moves the date first, then shifts hour and minute to 20:00. With days = 1 at 14:35:20, it goes
// to tomorrow 14:35:20, adds 6 hours for 20:35:20 and takes off 35 minutes for 20:00:20. After
// 20:00 the hour term is negative: at 22:10 it is -2, and the date still holds.
LocalDateTime NotificationManager::FireTime(int days) const {
    // Each term reads the clock again, as the reminders always have.
    LocalDateTime t = clock().AddDays(days);
    t = t.AddHours(20 - clock().hour);
    return t.AddMinutes(-clock().minute);
}

// The key is a prefix: "ReminderCustomize" looks up "ReminderCustomizeTitle" and
// "ReminderCustomizeBody". Without weekly, the repeat interval keeps its default.
Notification NotificationManager::Reminder(const std::string& textKey, int number,
                                           LocalDateTime fireTime, bool weekly) const {
    Notification n;
    n.title = platform::Localization::Translate(textKey + "Title");
    n.text = platform::Localization::Translate(textKey + "Body");
    n.smallIcon = "small_icon";
    n.largeIcon = "large_icon";
    n.number = number;
    n.fireTime = fireTime;
    if (weekly) n.repeatInterval = kWeek;
    return n;
}

Notification NotificationManager::WorldRankReminder(int rank, int number,
                                                    LocalDateTime fireTime) const {
    Notification n = Reminder("ReminderWorldRank", number, fireTime, true);
    // Only the body has its placeholder filled in; the title stays as translated.
    n.text = Replace(n.text, "{0}", std::to_string(rank));
    return n;
}

void NotificationManager::InitializeAndroidNotifications() {
    // The scheduling below does not depend on the player's answer, as AskRequest returns nothing.
    if (sdkLevel_ > 32) AskRequest();
    // Registered before anything is sent, since every reminder names this channel and Android
    // drops notifications posted to an unknown one.
    LocalNotifications::RegisterNotificationChannel(
        {kChannelId, "Default Channel", "Generic notifications", 4});

    const Notification otherModes = Reminder("ReminderOtherModes", 1, FireTime(1), true);
    Log::Info("Target Message: " + otherModes.text);
    Log::Info("OM DateTime: " + otherModes.fireTime.ToGeneralText());
    ApplyKeepRule(OtherModeID, otherModes);

    const int rank = scene().Prefs().GetInt("PLAYER_GLOBAL_PLACEMENT", kDefaultRank);
    const Notification worldRank = WorldRankReminder(rank, 2, FireTime(4));
    // stored at every start, also when the pending reminder keeps its older time
    scene().Prefs().SetString("fireTimeDateWR", worldRank.fireTime.ToGeneralText());
    Log::Info("WR DateTime: " + worldRank.fireTime.ToGeneralText());
    ApplyKeepRule(WorldRankID, worldRank);

    const Notification customize = Reminder("ReminderCustomize", 3, FireTime(3), false);
    Log::Info("CP DateTime: " + customize.fireTime.ToGeneralText());
    ApplyReplaceRule(CustomizeID, customize);
}

// Suits reminders that must not slip. A start on Monday schedules FireTime(1) for Tuesday 20:00; a
// start on Tuesday noon computes Wednesday, but the pending Tuesday one stays. Replacing it
// instead would let a daily player postpone it forever.
void NotificationManager::ApplyKeepRule(int id, const Notification& reminder) {
    switch (LocalNotifications::CheckScheduledNotificationStatus(id)) {
        case NotificationStatus::Unknown:
            LocalNotifications::SendNotificationWithExplicitID(reminder, kChannelId, id);
            break;
        case NotificationStatus::Delivered:
            LocalNotifications::CancelDisplayedNotification(id);
            break;
        case NotificationStatus::Scheduled:  // a pending reminder keeps its content and time
        case NotificationStatus::Unavailable:
            break;
    }
}

// Unlike the keep rule, a pending reminder takes the new content and time: with FireTime(3), a
// start on Monday sets Thursday and one on Tuesday moves it to Friday, so it comes only after days
// without a start.
void NotificationManager::ApplyReplaceRule(int id, const Notification& reminder) {
    switch (LocalNotifications::CheckScheduledNotificationStatus(id)) {
        case NotificationStatus::Unknown:
            LocalNotifications::SendNotificationWithExplicitID(reminder, kChannelId, id);
            break;
        case NotificationStatus::Scheduled:
            LocalNotifications::UpdateScheduledNotification(id, reminder, kChannelId);
            break;
        case NotificationStatus::Delivered:
            LocalNotifications::CancelDisplayedNotification(id);
            break;
        case NotificationStatus::Unavailable:
            break;
    }
}

void NotificationManager::AskRequest() {
    // A permission already held returns early, so the confirm event counts answers to a request,
    // not starts.
    if (NotificationPermission::HasUserAuthorizedPermission(kPermission)) {
        Log::Info("permission granted!!");
        return;
    }
    // The callbacks capture nothing, so they do not depend on this component still existing when
    // the answer comes.
    NotificationPermission::RequestUserPermission(
        kPermission, {.granted =
                          [](const std::string& permission) {
                              Log::Info(permission + " PermissionCallbacks_PermissionGranted");
                              platform::Analytics::LogEvent("Notification_Permission_Confirm_V2");
                          },
                      .denied =
                          [](const std::string& permission) {
                              Log::Info(permission + " PermissionCallbacks_PermissionDenied");
                              platform::Analytics::LogEvent("Notification_Permission_Decline_V2");
                          }});
}

void NotificationManager::BeforeExit() {
    RefreshWorldRank();
}

// Only rewrites or clears an existing reminder and never creates one, so calling it before
// anything was scheduled changes nothing.
void NotificationManager::RefreshWorldRank() {
    int rank = scene().Prefs().GetInt("PLAYER_GLOBAL_PLACEMENT", kDefaultRank);
    // 0 and -1 count as no known rank and would read oddly in the text, so the default stands in
    // for them.
    if (rank == 0 || rank == -1) rank = kDefaultRank;
    std::optional<LocalDateTime> fireTime;
    if (scene().Prefs().HasKey("fireTimeDateWR")) {
        const std::string stored = scene().Prefs().GetString("fireTimeDateWR", "");
        // Reads back what InitializeAndroidNotifications wrote with ToGeneralText; the two formats
        // must stay in step. An unreadable value leaves fireTime empty, as a missing key does, and
        // the fallback of FireTime(6) applies.
        fireTime = LocalDateTime::FromGeneralText(stored);
        if (!fireTime)
            Log::Error("fireTimeDateWR is not a date and time (\"" + stored +
                       "\"); the reminder comes in 6 days");
    }
    const Notification worldRank = WorldRankReminder(rank, 3, fireTime ? *fireTime : FireTime(6));
    switch (LocalNotifications::CheckScheduledNotificationStatus(WorldRankID)) {
        case NotificationStatus::Delivered:
            LocalNotifications::CancelDisplayedNotification(WorldRankID);
            break;
        case NotificationStatus::Scheduled:
            LocalNotifications::UpdateScheduledNotification(WorldRankID, worldRank, kChannelId);
            break;
        case NotificationStatus::Unknown:
        case NotificationStatus::Unavailable:
            break;
    }
}
