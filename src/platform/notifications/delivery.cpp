/*
 * Handles one run of the timer in two passes over the schedule: it shows what is due from a
 * snapshot, then writes the outcome back under Modify, where the game may have changed entries in
 * between. The timer is armed from the schedule that results, before the wait for clicks, so a
 * long wait does not hold up the next reminder's timer. The map of shown ids links the passes and
 * the two callbacks.
 */
#include "platform/notifications/delivery.h"

#include <map>
#include <vector>

#include "platform/log/log.h"
#include "platform/notifications/desktop_notifier.h"
#include "platform/notifications/internal/process.h"
#include "platform/notifications/schedule_store.h"
#include "platform/notifications/user_timer.h"

namespace platform::notifications {

namespace {

const NotificationChannel* ChannelOf(const Schedule& schedule, const std::string& id) {
    for (const NotificationChannel& c : schedule.channels)
        if (c.id == id) return &c;
    return nullptr;
}

// The next time after `now` of a reminder that repeats.
LocalDateTime NextTime(const Notification& n, const LocalDateTime& now) {
    // Times missed while nothing ran are skipped, not shown one by one: a daily 20:00 reminder
    // last set for the 20th, delivered on the 22nd at 20:00:00, moves to the 23rd. The interval
    // must be above zero for the loop to end.
    LocalDateTime next = n.fireTime;
    while (next <= now) next = next.AddSeconds(*n.repeatInterval);
    return next;
}

}  // namespace

int DeliverDueReminders(const std::string& dataDir, const LocalDateTime& now) {
    if (const std::string reason = ProbeNotificationService(); !reason.empty()) {
        Log::Error("Notifications: nothing can be delivered: " + reason);
        return 1;
    }
    DesktopNotifier desktop;
    if (!desktop.Ready()) {
        Log::Error("Notifications: libnotify could not start");
        return 1;
    }
    ScheduleStore store(dataDir);
    const Schedule before = store.Read();

    // Shown outside the schedule's lock: the game never waits for the bus.
    std::map<int, std::uint32_t> shown;
    for (const ScheduledEntry& e : before.entries)
        if (e.pending && e.notification.fireTime <= now) {
            shown[e.id] = desktop.Show(e, ChannelOf(before, e.channel), before.delivery.appIcon);
            Log::Info("Notifications: delivered reminder " + std::to_string(e.id));
        }

    const Schedule after = store.Modify([&](Schedule& schedule) {
        for (const auto& [id, shownId] : shown) {
            ScheduledEntry* e = schedule.Find(id);
            if (!e || !e->pending || now < e->notification.fireTime) continue;  // changed since
            e->shownId = shownId;
            if (e->notification.repeatInterval)
                e->notification.fireTime = NextTime(e->notification, now);
            else
                e->pending = false;
            // A single reminder the desktop failed to show is dropped rather than tried again; one
            // that was shown stays until it is closed, so that its shownId can still be found.
            if (shownId == 0 && !e->pending) schedule.Remove(id);
        }
    });
    UserTimer(dataDir).Arm(after);

    const auto clicked = [&](int id) {
        // Looks in the snapshot, as the entry may have been removed or replaced since it was
        // shown. The intent is stored before the game starts, so the game finds it there.
        const Schedule s = store.Modify([&](Schedule& schedule) {
            for (const ScheduledEntry& e : before.entries)
                if (e.id == id) schedule.opened = NotificationIntent{id, e.channel, e.notification};
        });
        std::vector<std::string> launch = s.delivery.launchCommand;
        if (launch.empty()) return;
        launch.push_back(std::to_string(id));
        if (!internal::StartDetached(launch))
            Log::Error("Notifications: could not start the game for reminder " +
                       std::to_string(id));
    };
    const auto closed = [&](int id) {
        store.Modify([&](Schedule& schedule) {
            ScheduledEntry* e = schedule.Find(id);
            // Another shownId means the reminder has been shown again since; this closing then
            // says nothing about the newer one.
            if (!e || e->shownId == 0 || e->shownId != shown[id]) return;
            e->shownId = 0;
            if (!e->pending) schedule.Remove(id);
        });
    };
    if (!shown.empty()) desktop.WaitForAnswers(after.delivery.clickWaitSeconds, clicked, closed);
    return 0;
}

}  // namespace platform::notifications
