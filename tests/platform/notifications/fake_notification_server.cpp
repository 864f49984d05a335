/*
 * Plays the desktop's notification service on a private session bus, so tests can see what was
 * shown and answer it. Start launches dbus-daemon, reads its address and starts a thread on which
 * Run connects, registers the object, takes the service name and runs a GLib loop. Method calls
 * are handled on that thread and recorded under mutex_, with changed_ waking tests that wait.
 * Click and Dismiss pass their work to the loop thread, so they need a Start that succeeded.
 */
#include "fake_notification_server.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

namespace {

// GDBus checks incoming calls against these signatures before they reach OnMethod, so the format
// strings used there must match them.
constexpr const char* kIntrospection = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>)";

// The first line dbus-daemon prints, within `seconds`.
std::string ReadLine(int fd, double seconds) {
    // Reads one byte at a time so that nothing past the newline is consumed.
    std::string line;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        // Waits in slices of 100 ms so the deadline is looked at again even when nothing arrives.
        if (poll(&p, 1, 100) <= 0) continue;
        char c = 0;
        if (read(fd, &c, 1) != 1) break;
        if (c == '\n') return line;
        line += c;
    }
    // A timeout or an early end of the pipe gives an empty string, even if part of a line was
    // read; Start takes that as failure.
    return "";
}

}  // namespace

// The quit is handed to the loop's own thread, which owns context_. The join comes before the
// daemon is ended, so the bus is still there while Run releases its connection.
FakeNotificationServer::~FakeNotificationServer() {
    if (loop_) {
        g_main_context_invoke(
            context_,
            [](gpointer loop) {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            loop_);
    }
    if (thread_.joinable()) thread_.join();
    if (daemon_ > 0) {
        kill(daemon_, SIGTERM);
        waitpid(daemon_, nullptr, 0);
    }
}

bool FakeNotificationServer::Start(std::string& error) {
    int out[2];
    if (pipe(out) != 0) return error = "no pipe", false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The daemon's standard output becomes the pipe's write end, where --print-address puts the
    // address.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // Without --nofork the daemon could go on in another process, and daemon_ would no longer be
    // the one to signal and wait for.
    const char* argv[] = {"dbus-daemon", "--session", "--nofork", "--print-address", nullptr};
    const int spawned =
        posix_spawnp(&daemon_, "dbus-daemon", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy must go, or ReadLine would not see the end of the pipe if the daemon
    // exits.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        // No child exists here, and -1 keeps the destructor from signalling or waiting for one.
        daemon_ = -1;
        return error = "dbus-daemon could not be started", false;
    }
    address_ = ReadLine(out[0], 10);
    close(out[0]);
    if (address_.empty()) return error = "dbus-daemon printed no address", false;

    thread_ = std::thread([this] { Run(); });
    std::unique_lock lock(mutex_);
    // Ends on either result, so a failed start is reported at once rather than after 10 s.
    changed_.wait_for(lock, std::chrono::seconds(10),
                      [this] { return ready_ || !startError_.empty(); });
    if (!ready_) error = startError_.empty() ? "the service did not start" : startError_;
    return ready_;
}

void FakeNotificationServer::Run() {
    context_ = g_main_context_new();
    // GDBus delivers calls to the context that is the thread's default when the object is
    // registered. Pushing context_ first brings OnMethod onto this thread.
    g_main_context_push_thread_default(context_);
    GError* error = nullptr;
    bus_ = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    GDBusNodeInfo* node = bus_ ? g_dbus_node_info_new_for_xml(kIntrospection, &error) : nullptr;
    static const GDBusInterfaceVTable vtable = {
        &FakeNotificationServer::OnMethod, nullptr, nullptr, {}};
    // The object is registered before the name is requested, so a client that sees the name also
    // finds the object behind it.
    if (node)
        g_dbus_connection_register_object(bus_, "/org/freedesktop/Notifications",
                                          node->interfaces[0], &vtable, this, nullptr, &error);
    // Skipped once an earlier step has failed, so error still holds the first cause.
    GVariant* owned =
        node && !error
            ? g_dbus_connection_call_sync(
                  bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                  "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 4u),
                  nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error)
            : nullptr;
    {
        std::lock_guard lock(mutex_);
        if (owned) {
            ready_ = true;
            g_variant_unref(owned);
        } else {
            startError_ =
                std::string("the service could not start: ") + (error ? error->message : "?");
        }
    }
    changed_.notify_all();
    g_clear_error(&error);
    // Calls that arrive between taking the name and this point wait in context_ and are handled
    // when the loop runs.
    if (ready_) {
        loop_ = g_main_loop_new(context_, FALSE);
        g_main_loop_run(loop_);
        g_main_loop_unref(loop_);
    }
    if (node) g_dbus_node_info_unref(node);
    if (bus_) g_object_unref(bus_);
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
}

// A plain function for GDBus's C interface; data is the object that was passed at registration.
// Tests read the records from other threads, so shown_ and closed_ are touched only under the
// lock.
void FakeNotificationServer::OnMethod(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                      const gchar* method, GVariant* params,
                                      GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<FakeNotificationServer*>(data);
    const std::string name = method;
    if (name == "Notify") {
        const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
        guint32 replaces = 0;
        GVariantIter* actions = nullptr;
        GVariant* hints = nullptr;
        gint32 timeout = 0;
        // The & formats borrow strings from params, while the iterator and the hints dictionary
        // are owned here and released below.
        g_variant_get(params, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &summary, &body,
                      &actions, &hints, &timeout);
        Shown shown{0, app, summary, body, icon, {}, -1};
        const gchar* action = nullptr;
        while (g_variant_iter_loop(actions, "&s", &action)) shown.actions.push_back(action);
        g_variant_iter_free(actions);
        gint32 number = -1;
        // If the hint is absent or not an int32, number stays -1 and so does the record's.
        if (g_variant_lookup(hints, "x-cube-toss-number", "i", &number)) shown.number = number;
        g_variant_unref(hints);
        {
            std::lock_guard lock(self->mutex_);
            // A notification that replaces another keeps that id, but is still added as a new
            // entry, so WaitForShown counts it again.
            shown.id = replaces ? replaces : self->nextId_++;
            self->shown_.push_back(shown);
        }
        self->changed_.notify_all();
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", shown.id));
    } else if (name == "CloseNotification") {
        guint32 id = 0;
        g_variant_get(params, "(u)", &id);
        {
            std::lock_guard lock(self->mutex_);  // recorded before the caller hears back
            self->closed_.push_back(id);
        }
        g_dbus_method_invocation_return_value(invocation, nullptr);
        self->Emit("NotificationClosed", g_variant_new("(uu)", id, 3u));
    } else if (name == "GetCapabilities") {
        const gchar* caps[] = {"actions", "body", nullptr};
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
    } else {
        // Only GetServerInformation gets here, because GDBus itself turns away methods that the
        // introspection data does not list.
        g_dbus_method_invocation_return_value(
            invocation, g_variant_new("(ssss)", "fake", "cube-toss tests", "1", "1.2"));
    }
}

// Takes over the floating reference of params, so callers pass a fresh g_variant_new and do not
// release it. The null destination sends the signal to every listener on the bus.
void FakeNotificationServer::Emit(const char* signal, GVariant* params) {
    g_dbus_connection_emit_signal(bus_, nullptr, "/org/freedesktop/Notifications",
                                  "org.freedesktop.Notifications", signal, params, nullptr);
    // Pushes the signal out before returning instead of leaving it queued.
    g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
}

std::vector<FakeNotificationServer::Shown> FakeNotificationServer::WaitForShown(size_t count,
                                                                                double seconds) {
    std::unique_lock lock(mutex_);
    // On a timeout the result is whatever has been shown so far, so callers must check its size. A
    // wait of 0.5 s for one entry that returns an empty list shows that nothing came in that time.
    changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                      [&] { return shown_.size() >= count; });
    return shown_;
}

namespace {
// Made on the heap because the callback may run after Click or Dismiss has returned; the destroy
// function frees it afterwards.
struct Answer {
    FakeNotificationServer* server;
    std::uint32_t id;
    bool click;
};
}  // namespace

void FakeNotificationServer::Click(std::uint32_t id) {
    g_main_context_invoke_full(
        context_, G_PRIORITY_DEFAULT,
        [](gpointer data) {
            auto* a = static_cast<Answer*>(data);
            // The action goes out before the closing, so a sender that stops listening once its
            // notification closes has already heard of the click.
            a->server->Emit("ActionInvoked", g_variant_new("(us)", a->id, "default"));
            a->server->Emit("NotificationClosed", g_variant_new("(uu)", a->id, 2u));
            return G_SOURCE_REMOVE;
        },
        new Answer{this, id, true}, [](gpointer data) { delete static_cast<Answer*>(data); });
}

// Sends only the closing signal, with the same reason code as a click but no action, so the sender
// sees a reminder that went unopened.
void FakeNotificationServer::Dismiss(std::uint32_t id) {
    g_main_context_invoke_full(
        context_, G_PRIORITY_DEFAULT,
        [](gpointer data) {
            auto* a = static_cast<Answer*>(data);
            a->server->Emit("NotificationClosed", g_variant_new("(uu)", a->id, 2u));
            return G_SOURCE_REMOVE;
        },
        new Answer{this, id, false}, [](gpointer data) { delete static_cast<Answer*>(data); });
}

std::vector<std::uint32_t> FakeNotificationServer::Closed() {
    // Returns a copy made under the lock, since the loop thread may add to the list at the same
    // time.
    std::lock_guard lock(mutex_);
    return closed_;
}
