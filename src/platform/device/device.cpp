/*
 * Keeps one process-wide record of the links and replays asked for, and passes each request to a
 * handler when one is installed. A request is recorded first, then logged, then handed over, so
 * the record also holds requests whose handler failed. The Take calls swap the record out under
 * the mutex, while the quit flag is an atomic used without it.
 */
#include "platform/device/device.h"

#include <atomic>
#include <mutex>

#include "platform/log/log.h"

namespace platform {
namespace {

struct DeviceState {
    std::mutex mutex;
    Device::UrlOpener opener;
    std::vector<std::string> opened;
    Device::ReplayWatcher watcher;
    std::vector<std::string> watched;
    std::atomic<bool> quit{false};
};

DeviceState& State() {
    static DeviceState state;
    return state;
}

}  // namespace

void Device::SetUrlOpener(UrlOpener opener) {
    std::lock_guard lock(State().mutex);
    State().opener = std::move(opener);
}

bool Device::OpenUrl(const std::string& url) {
    UrlOpener opener;
    {
        std::lock_guard lock(State().mutex);
        State().opened.push_back(url);
        // Copied so that the opener runs after the lock is released: std::mutex is not recursive,
        // and an opener calling back into OpenUrl would deadlock on it.
        opener = State().opener;
    }
    Log::Info("Opening link: " + url);
    if (!opener) return true;  // remembered only: no desktop to open it on
    if (opener(url)) return true;
    Log::Warning("The link could not be opened: " + url);
    return false;
}

std::vector<std::string> Device::TakeOpenedUrls() {
    std::lock_guard lock(State().mutex);
    std::vector<std::string> out;
    out.swap(State().opened);
    return out;
}

void Device::SetReplayWatcher(ReplayWatcher watcher) {
    std::lock_guard lock(State().mutex);
    State().watcher = std::move(watcher);
}

bool Device::WatchReplay(const std::string& path) {
    ReplayWatcher watcher;
    {
        std::lock_guard lock(State().mutex);
        State().watched.push_back(path);
        watcher = State().watcher;
    }
    Log::Info("Watching replay: " + path);
    // No watcher counts as success; the warning below is for a watcher that returned false.
    if (!watcher || watcher(path)) return true;
    Log::Warning("The replay could not be shown: " + path);
    return false;
}

std::vector<std::string> Device::TakeWatchedReplays() {
    std::lock_guard lock(State().mutex);
    std::vector<std::string> out;
    out.swap(State().watched);
    return out;
}

void Device::Quit() {
    Log::Info("Quit requested");
    State().quit = true;
}

bool Device::QuitRequested() {
    return State().quit;
}

void Device::ClearQuit() {
    State().quit = false;
}

}  // namespace platform
