/*
 * Serves the game's calls about reminders by editing the schedule in the store, and leaves the
 * slow work on the desktop to one worker thread. Configure comes first: it picks the service,
 * finds out whether it can be used and, for the desktop, starts the worker. The calls that change
 * or list reminders do nothing while there is a reason for being unavailable. After a reminder is
 * sent or updated, ArmTimer queues a job that sets the user timer from the stored schedule.
 */
#include "platform/notifications/local_notifications.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/log/log.h"
#include "platform/notifications/desktop_notifier.h"
#include "platform/notifications/internal/background_queue.h"
#include "platform/notifications/schedule_store.h"
#include "platform/notifications/user_timer.h"

namespace platform::notifications {

namespace {

using Service = NotificationSettings::Service;

struct State {
    NotificationSettings settings;
    std::string unavailableReason = "no notification service is configured";
    ScheduleStore store;
    bool permissionGranted = false;  ///< without a store to keep it in
    // Exists only while the desktop service is configured and available; other setups leave it
    // null.
    std::unique_ptr<internal::BackgroundQueue> worker;
    /// An arming of the timer waits in the worker's queue.
    std::shared_ptr<std::atomic<bool>> armQueued = std::make_shared<std::atomic<bool>>(false);
};

// Made on first use. It has no lock of its own: the worker's jobs do not touch it, but work on
// copies and open their own ScheduleStore.
State& S() {
    static State state;
    return state;
}

// The empty reason itself is the sign of availability, so there is no second flag to keep in step.
bool Available() {
    return S().unavailableReason.empty();
}

// A systemd user manager listens on its private socket in the runtime directory.
bool UserManagerRuns() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ignored;
    return runtime && *runtime &&
           std::filesystem::exists(std::filesystem::path(runtime) / "systemd" / "private", ignored);
}

std::string DesktopUnavailableReason(const NotificationSettings& s) {
    // The first obstacle found is the one reported. The bus is asked last, as that is the step
    // that can wait. With no systemctl set, the user manager is not looked for.
    if (s.dataDir.empty()) return "no data directory to keep the schedule in";
    if (s.unitDir.empty()) return "no user timer (no unit directory is set)";
    if (!s.systemctl.empty() && !UserManagerRuns())
        return "no user timer (no systemd user manager in this session)";
    return ProbeNotificationService();
}

DeliverySettings DeliveryOf(const NotificationSettings& s) {
    // Filled by position, so the order here must follow the fields of DeliverySettings.
    return {s.unitDir,       s.systemctl,        s.deliverCommand,
            s.launchCommand, s.clickWaitSeconds, s.appIcon};
}

// The timer follows every change of what is pending, off the frame. Changes come in bursts
// (three reminders at a start), so one arming waits in the queue at a time and reads the
// schedule as it is when it runs.
void ArmTimer(const Schedule&) {
    State& s = S();
    // exchange returns the former value: true means a job is already waiting and will see this
    // change too. Callers have checked Available, so the worker exists.
    if (s.settings.service != Service::Desktop || s.armQueued->exchange(true)) return;
    // The job shares ownership of the flag because State's members are destroyed last to first:
    // armQueued goes before the worker, whose destructor still runs the waiting jobs.
    s.worker->Post([queued = s.armQueued, dataDir = s.settings.dataDir] {
        // Cleared before the schedule is read: a change made after the read then queues a new
        // arming. Cleared afterwards, such a change could be missed.
        queued->store(false);
        UserTimer(dataDir).Arm(ScheduleStore(dataDir).Read());
    });
}

void CloseOnDesktop(std::uint32_t shownId) {
    if (S().settings.service != Service::Desktop || shownId == 0) return;
    S().worker->Post([shownId] { DesktopNotifier().Close(shownId); });
}

}  // namespace

void LocalNotifications::Configure(const NotificationSettings& settings) {
    // Jobs queued under the old settings finish before the store and the worker are replaced.
    Flush();
    State& s = S();
    s.worker.reset();
    s.settings = settings;
    // Forgets only the answer held in memory; one kept in a schedule is read again through the
    // store.
    s.permissionGranted = false;
    s.store = ScheduleStore(settings.service == Service::None ? "" : settings.dataDir);
    switch (settings.service) {
        case Service::None:
            s.unavailableReason = "no notification service is configured";
            break;
        case Service::Store:
            s.unavailableReason.clear();
            break;
        case Service::Desktop:
            s.unavailableReason = DesktopUnavailableReason(settings);
            break;
    }
    if (!s.unavailableReason.empty()) {
        Log::Warning("Notifications unavailable: " + s.unavailableReason);
        return;
    }
    if (settings.service == Service::Desktop) {
        s.worker = std::make_unique<internal::BackgroundQueue>();
        // The delivery runs without this State, so it finds the icon, the launch command and the
        // waiting time in the schedule itself.
        s.store.Modify([&](Schedule& schedule) { schedule.delivery = DeliveryOf(settings); });
    }
}

const NotificationSettings& LocalNotifications::Settings() {
    return S().settings;
}

const std::string& LocalNotifications::UnavailableReason() {
    return S().unavailableReason;
}

void LocalNotifications::RegisterNotificationChannel(const NotificationChannel& channel) {
    if (!Available()) return;
    S().store.Modify([&](Schedule& schedule) {
        // Registering the same id again, as at every start, replaces the channel instead of adding
        // a second one.
        std::erase_if(schedule.channels,
                      [&](const NotificationChannel& c) { return c.id == channel.id; });
        schedule.channels.push_back(channel);
    });
}

std::optional<NotificationIntent> LocalNotifications::GetLastNotificationIntent() {
    const std::optional<int> id = S().settings.openedFrom;
    if (!id) return std::nullopt;
    const Schedule schedule = S().store.Read();
    // The stored intent counts only if it is for the reminder that started the game: with
    // openedFrom 7 and a stored 5, the entry for 7 is used instead. If that is gone too, the
    // intent carries the bare id.
    if (schedule.opened && schedule.opened->id == *id) return schedule.opened;
    NotificationIntent intent{*id, "", {}};
    if (const ScheduledEntry* e = schedule.Find(*id)) {
        intent.channel = e->channel;
        intent.notification = e->notification;
    }
    return intent;
}

NotificationStatus LocalNotifications::CheckScheduledNotificationStatus(int id) {
    if (!Available()) return NotificationStatus::Unavailable;
    const Schedule schedule = S().store.Read();
    const ScheduledEntry* e = schedule.Find(id);
    // An id that was never scheduled and one whose entry has been removed look the same here.
    return e ? e->Status() : NotificationStatus::Unknown;
}

void LocalNotifications::SendNotificationWithExplicitID(const Notification& notification,
                                                        const std::string& channel, int id) {
    if (!Available()) return;
    ArmTimer(S().store.Modify([&](Schedule& schedule) {
        const ScheduledEntry* old = schedule.Find(id);
        // Built before Remove, which would leave old dangling. The shownId is carried over so that
        // an earlier showing still on the desktop can be cancelled.
        ScheduledEntry entry{id, channel, notification, true, old ? old->shownId : 0};
        schedule.Remove(id);
        schedule.entries.push_back(entry);
    }));
}

void LocalNotifications::UpdateScheduledNotification(int id, const Notification& notification,
                                                     const std::string& channel) {
    if (!Available()) return;
    bool updated = false;
    const Schedule after = S().store.Modify([&](Schedule& schedule) {
        ScheduledEntry* e = schedule.Find(id);
        // A reminder already delivered and not repeating is left alone, even if it is still on the
        // desktop.
        if (!e || !e->pending) return;
        e->notification = notification;
        e->channel = channel;
        updated = true;
    });
    if (updated)
        ArmTimer(after);
    else
        Log::Warning("Notifications: no waiting reminder " + std::to_string(id) + " to update");
}

void LocalNotifications::CancelDisplayedNotification(int id) {
    if (!Available()) return;
    std::uint32_t shownId = 0;
    S().store.Modify([&](Schedule& schedule) {
        ScheduledEntry* e = schedule.Find(id);
        if (!e) return;
        // Copied out so that the bus call happens on the worker and not inside Modify. A repeating
        // reminder loses only its showing and keeps its next time; a delivered single one is
        // removed.
        shownId = e->shownId;
        e->shownId = 0;
        if (!e->pending) schedule.Remove(id);
    });
    CloseOnDesktop(shownId);
}

std::vector<ScheduledEntry> LocalNotifications::Entries() {
    if (!Available()) return {};
    return S().store.Read().entries;
}

void LocalNotifications::Flush() {
    // Without a worker nothing can be waiting, so this returns at once.
    if (S().worker) S().worker->Drain();
}

bool NotificationPermission::HasUserAuthorizedPermission(const std::string&) {
    const State& s = S();
    if (!s.settings.postingNeedsPermission) return true;
    // The flag in memory is enough by itself, so a grant also holds while no store is available.
    return s.permissionGranted || (Available() && s.store.Read().permissionGranted);
}

void NotificationPermission::RequestUserPermission(const std::string& permission,
                                                   const Callbacks& callbacks) {
    State& s = S();
    // The answer comes from the settings, and the callback runs before this returns. A denial is
    // not recorded.
    if (!s.settings.permissionAnswer) {
        if (callbacks.denied) callbacks.denied(permission);
        return;
    }
    // Recorded before the callback, so a permission check made inside it already sees the grant.
    s.permissionGranted = true;
    if (Available()) s.store.Modify([](Schedule& schedule) { schedule.permissionGranted = true; });
    if (callbacks.granted) callbacks.granted(permission);
}

}  // namespace platform::notifications
