#pragma once

#include <gio/gio.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/// A private session bus (dbus-daemon) with a small freedesktop notification service of our
/// own on it, which records every notification it is asked to show and can answer as a player
/// would: a click or a dismissal.
class FakeNotificationServer {
  public:
    struct Shown {
        std::uint32_t id = 0;
        std::string appName, summary, body, icon;
        std::vector<std::string> actions;
        int number = -1;  ///< the hint the reminders carry
    };

    ~FakeNotificationServer();

    /// Starts dbus-daemon and the service; false with `error` set when either fails.
    bool Start(std::string& error);
    const std::string& Address() const { return address_; }

    /// Waits up to `seconds` for `count` notifications to have been shown.
    std::vector<Shown> WaitForShown(size_t count, double seconds);
    /// The player clicks the notification: its default action, then it closes.
    void Click(std::uint32_t id);
    /// The player dismisses it.
    void Dismiss(std::uint32_t id);
    std::vector<std::uint32_t> Closed();

  private:
    static void OnMethod(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                         const gchar* method, GVariant* params, GDBusMethodInvocation* invocation,
                         gpointer self);
    void Emit(const char* signal, GVariant* params);
    void Run();

    pid_t daemon_ = -1;
    std::string address_;
    std::thread thread_;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    GDBusConnection* bus_ = nullptr;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool ready_ = false;
    std::string startError_;
    std::vector<Shown> shown_;
    std::vector<std::uint32_t> closed_;
    std::uint32_t nextId_ = 1;
};
