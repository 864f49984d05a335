#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

/// What the game may ask of the device beyond its window: opening a link in the system's
/// browser or store, and quitting the app. The windowed runner installs the desktop's URL
/// opener; elsewhere (headless runs, tests) links are only logged and remembered, so nothing
/// opens a browser behind a test's back.
class Device {
  public:
    using UrlOpener = std::function<bool(const std::string& url)>;

    static void SetUrlOpener(UrlOpener opener);
    /// Opens `url`; false (logged) when it could not be opened.
    static bool OpenUrl(const std::string& url);
    /// The links asked for since the last call, oldest first.
    static std::vector<std::string> TakeOpenedUrls();

    /// Plays the replay file at `path` for the player to watch (the windowed runner opens it
    /// in a window of its own); elsewhere only logged and remembered. False when it could not.
    using ReplayWatcher = std::function<bool(const std::string& path)>;
    static void SetReplayWatcher(ReplayWatcher watcher);
    static bool WatchReplay(const std::string& path);
    /// The replays asked for since the last call, oldest first.
    static std::vector<std::string> TakeWatchedReplays();
    /// Asks the app to quit: the runner ends the session at the end of the frame, saving as a
    /// quit does.
    static void Quit();
    static bool QuitRequested();
    static void ClearQuit();
};

}  // namespace platform
