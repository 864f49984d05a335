/*
 * Talks to the desktop's notification service in two ways: plain D-Bus calls find out whether the
 * service is there, and libnotify shows and closes reminders. Show keeps a record for each
 * reminder that appeared, and libnotify's click and close signals write into that record. The
 * callers' functions are attached to the records only during WaitForAnswers, which runs the main
 * context so that the signals arrive. Show therefore comes first, and the object must live through
 * the wait.
 */
#include "platform/notifications/desktop_notifier.h"

#include <gio/gio.h>
#include <libnotify/notify.h>

#include "platform/log/log.h"

namespace platform::notifications {

namespace {

constexpr const char* kServiceName = "org.freedesktop.Notifications";
constexpr int kBusTimeoutMs = 1000;

// Whether the bus answers that `name` is owned, or can be started for the asking.
bool BusHasName(GDBusConnection* bus, const char* method, const char* name) {
    GError* error = nullptr;
    // NameHasOwner takes the name and answers a single boolean; ListActivatableNames takes nothing
    // and answers a list of strings, which is searched below. An error or a timeout counts as a
    // no.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
        std::string(method) == "NameHasOwner" ? g_variant_new("(s)", name) : nullptr, nullptr,
        G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs, nullptr, &error);
    if (!reply) {
        g_clear_error(&error);
        return false;
    }
    bool found = false;
    if (g_variant_is_of_type(reply, G_VARIANT_TYPE("(b)"))) {
        gboolean owned = FALSE;
        g_variant_get(reply, "(b)", &owned);
        found = owned;
    } else if (g_variant_is_of_type(reply, G_VARIANT_TYPE("(as)"))) {
        GVariantIter* names = nullptr;
        const gchar* each = nullptr;
        g_variant_get(reply, "(as)", &names);
        // "&s" borrows each string from the reply, so none is freed here and the reply must
        // outlive the loop.
        while (g_variant_iter_loop(names, "&s", &each))
            if (std::string(each) == name) found = true;
        g_variant_iter_free(names);
    }
    g_variant_unref(reply);
    return found;
}

// A null channel counts as normal; importance 2 gives low, 3 gives normal.
NotifyUrgency UrgencyOf(const NotificationChannel* channel) {
    // a quiet channel stays quiet; "high" is the desktop's normal, as critical ones never
    // expire from the screen
    return channel && channel->importance <= 2 ? NOTIFY_URGENCY_LOW : NOTIFY_URGENCY_NORMAL;
}

}  // namespace

std::string ProbeNotificationService() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        std::string reason = std::string("no session bus (") + (error ? error->message : "?") + ")";
        g_clear_error(&error);
        return reason;
    }
    // A running service is settled by the first call; the list of startable ones is asked for only
    // when nobody owns the name.
    const bool present = BusHasName(bus, "NameHasOwner", kServiceName) ||
                         BusHasName(bus, "ListActivatableNames", kServiceName);
    g_object_unref(bus);
    return present
               ? ""
               : std::string("no notification service on the session bus (") + kServiceName + ")";
}

// What the signal handlers get as their data. Each record has its own heap allocation, so its
// address holds while shown_ grows.
struct DesktopNotifier::Shown {
    DesktopNotifier* owner = nullptr;
    int gameId = 0;
    NotifyNotification* notification = nullptr;
    bool clicked = false;
    bool closed = false;
    const std::function<void(int)>* onClicked = nullptr;
    const std::function<void(int)>* onClosed = nullptr;
};

DesktopNotifier::DesktopNotifier() {
    // libnotify is started once per process and not shut down by the destructor, so a later object
    // finds it running.
    ready_ = notify_is_initted() || notify_init("Cube Toss");
}

DesktopNotifier::~DesktopNotifier() {
    for (const auto& s : shown_) g_object_unref(s->notification);
}

std::uint32_t DesktopNotifier::Show(const ScheduledEntry& entry, const NotificationChannel* channel,
                                    const std::string& appIcon) {
    if (!ready_) return 0;
    const Notification& n = entry.notification;
    NotifyNotification* shown = notify_notification_new(
        n.title.c_str(), n.text.c_str(), appIcon.empty() ? nullptr : appIcon.c_str());
    notify_notification_set_app_name(shown, "Cube Toss");
    notify_notification_set_urgency(shown, UrgencyOf(channel));
    // A negative number means there is none, and the hint is left out.
    if (n.number >= 0)
        notify_notification_set_hint(shown, "x-cube-toss-number", g_variant_new_int32(n.number));
    notify_notification_set_hint(shown, "x-cube-toss-id", g_variant_new_int32(entry.id));

    auto record = std::make_unique<Shown>();
    record->owner = this;
    record->gameId = entry.id;
    record->notification = shown;
    Shown* r = record.get();
    // "default" is the action a desktop invokes for a click on the notification itself. The
    // handler checks for a missing pointer and for an empty function, as no one listens outside
    // WaitForAnswers.
    notify_notification_add_action(
        shown, "default", "Open",
        [](NotifyNotification*, char*, gpointer data) {
            auto* s = static_cast<Shown*>(data);
            s->clicked = true;
            if (s->onClicked && *s->onClicked) (*s->onClicked)(s->gameId);
        },
        r, nullptr);
    // The plus turns the lambda into a plain function pointer, which G_CALLBACK can cast.
    g_signal_connect(shown, "closed", G_CALLBACK(+[](NotifyNotification*, gpointer data) {
                         auto* s = static_cast<Shown*>(data);
                         s->closed = true;
                         if (s->onClosed && *s->onClosed) (*s->onClosed)(s->gameId);
                     }),
                     r);
    GError* error = nullptr;
    if (!notify_notification_show(shown, &error)) {
        Log::Error(std::string("Notifications: the desktop did not show reminder ") +
                   std::to_string(entry.id) + ": " + (error ? error->message : "?"));
        g_clear_error(&error);
        // The record has not reached shown_, so the destructor would not release this
        // notification.
        g_object_unref(shown);
        return 0;
    }
    gint id = 0;
    // The desktop assigns the id while showing, so it can be read only now.
    g_object_get(shown, "id", &id, nullptr);
    shown_.push_back(std::move(record));
    return std::uint32_t(id);
}

void DesktopNotifier::Close(std::uint32_t shownId) {
    if (!ready_ || shownId == 0) return;
    // The reminder need not have been shown by this object, so a blank notification takes on its
    // id; the close request goes by that id alone.
    NotifyNotification* n = notify_notification_new("", nullptr, nullptr);
    g_object_set(n, "id", gint(shownId), nullptr);
    GError* error = nullptr;
    if (!notify_notification_close(n, &error)) {
        Log::Warning(std::string("Notifications: could not take a reminder off the desktop: ") +
                     (error ? error->message : "?"));
        g_clear_error(&error);
    }
    g_object_unref(n);
}

void DesktopNotifier::WaitForAnswers(double seconds, const std::function<void(int)>& clicked,
                                     const std::function<void(int)>& closed) {
    for (const auto& s : shown_) {
        s->onClicked = &clicked;
        s->onClosed = &closed;
    }
    // With nothing shown this is true at once, and the wait ends before it begins.
    const auto allAnswered = [this] {
        for (const auto& s : shown_)
            if (!s->closed) return false;
        return true;
    };
    // Monotonic time in microseconds, so a change of the wall clock does not stretch or cut the
    // wait: 2.5 seconds become 2500000.
    const gint64 end = g_get_monotonic_time() + gint64(seconds * 1e6);
    GMainContext* context = g_main_context_default();
    while (!allAnswered() && g_get_monotonic_time() < end) {
        // wake at least every 100 ms to look at the clock
        GSource* tick = g_timeout_source_new(100);
        g_source_set_callback(
            tick, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr, nullptr);
        g_source_attach(tick, context);
        // Blocks until some source is ready; without the tick a silent desktop would hold it past
        // the deadline.
        g_main_context_iteration(context, TRUE);
        // An event may have ended the iteration before the tick fired, so it is removed here, or
        // unused ticks would pile up in the context.
        g_source_destroy(tick);
        g_source_unref(tick);
    }
    // The functions belong to the caller and may be gone after the return, so a late signal must
    // not find them.
    for (const auto& s : shown_) s->onClicked = s->onClosed = nullptr;
}

}  // namespace platform::notifications
