#pragma once

#include <functional>
#include <vector>

#include "platform/ui/widget.h"

namespace platform {
class Scene;
}

/// How an open screen holds the game.
enum class ScreenHold {
    Freeze,     ///< time stands still (time scale 0); the screen's own animations run on real time
    ThrowLock,  ///< the game runs on; only the throw is locked
};

/// The game controller's input lock a screen sets while it is open.
enum class ScreenLock { None, NewCubePanel, SettingsPanel };

/// What a screen does to the game while it is open, what the back key does while it is the
/// innermost open screen (nothing when `onBack` is empty), and what runs each time it opens
/// after being closed.
struct ScreenRule {
    ScreenHold hold = ScreenHold::Freeze;
    ScreenLock lock = ScreenLock::None;
    std::function<void()> onBack;
    std::function<void()> onOpen;
};

/// The screens that open over the game, innermost last. Every screen opens and closes through
/// here, so a freeze, a lock and the back key follow one rule: a frozen game runs again only
/// when its last freezing screen closes (at the game controller's time scale), a lock is
/// released only when no open screen holds it, and the back key goes to the innermost screen.
class ScreenStack {
  public:
    void Define(platform::Widget& screen, ScreenRule rule);
    /// Shows the screen on top of the others and applies its hold and lock.
    void Open(platform::Widget& screen);
    /// Hides the screen; `releaseLock` false keeps its lock on for whoever releases it later.
    void Close(platform::Widget& screen, bool releaseLock = true);
    bool IsOpen(const platform::Widget& screen) const;
    platform::Widget* Innermost() const;
    /// Hands the back key to the innermost open screen; whether it took it.
    bool Back();

  private:
    struct Entry {
        platform::Widget* screen;
        ScreenRule rule;
    };
    const Entry* Find(const platform::Widget& screen) const;
    bool AnyOpen(ScreenHold hold) const;
    bool AnyOpen(ScreenLock lock) const;
    static void SetLock(ScreenLock lock, bool on);

    std::vector<Entry> defined_;
    std::vector<platform::Widget*> open_;
};
