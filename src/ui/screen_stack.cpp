/*
 * Keeps the open screens in order, the innermost last, beside a separate list of the rules they
 * were defined with. A screen has to be defined before it can be opened. Opening and closing apply
 * its rule to two things shared by all screens: the scene's time scale and the panel flags of
 * GameController. Closing releases either one only when no other open screen still holds it.
 */
#include "ui/screen_stack.h"

#include <algorithm>

#include "core/game_controller.h"
#include "platform/log/log.h"
#include "platform/scene/scene.h"

// Only the screen's address is kept, so the widget must outlive its entry.
void ScreenStack::Define(platform::Widget& screen, ScreenRule rule) {
    defined_.push_back({&screen, std::move(rule)});
}

const ScreenStack::Entry* ScreenStack::Find(const platform::Widget& screen) const {
    for (const Entry& e : defined_)
        if (e.screen == &screen) return &e;
    return nullptr;
}

void ScreenStack::Open(platform::Widget& screen) {
    const Entry* entry = Find(screen);
    if (!entry) {
        platform::Log::Warning("Opening a screen with no rule: " + screen.name);
        return;
    }
    const bool wasOpen = IsOpen(screen);
    // Reopening moves a screen to the top instead of listing it twice: with A and B open, opening
    // A again gives B, A.
    std::erase(open_, &screen);
    open_.push_back(&screen);
    screen.SetActive(true);
    if (entry->rule.hold == ScreenHold::Freeze) platform::Scene::Current().time.timeScale = 0.0f;
    SetLock(entry->rule.lock, true);
    if (!wasOpen && entry->rule.onOpen) {
        // A new definition can make defined_ reallocate, which would destroy the function while it
        // runs; the copy survives that.
        const std::function<void()> onOpen = entry->rule.onOpen;  // it may define screens
        onOpen();
    }
}

void ScreenStack::Close(platform::Widget& screen, bool releaseLock) {
    // The widget is hidden in any case, but time and locks change only if the screen was listed as
    // open.
    screen.SetActive(false);
    const Entry* entry = Find(screen);
    if (!entry || std::find(open_.begin(), open_.end(), &screen) == open_.end()) return;
    std::erase(open_, &screen);
    // The screen is already off the list, so this asks about the others: with two freezing screens
    // open, closing one leaves time at 0.
    if (entry->rule.hold == ScreenHold::Freeze && !AnyOpen(ScreenHold::Freeze)) {
        const GameController* gc = GameController::Instance;
        platform::Scene::Current().time.timeScale = gc ? gc->TimeScale : 1.0f;
    }
    // With releaseLock false the flag stays set after the screen has gone.
    if (releaseLock && !AnyOpen(entry->rule.lock)) SetLock(entry->rule.lock, false);
}

bool ScreenStack::IsOpen(const platform::Widget& screen) const {
    return std::find(open_.begin(), open_.end(), &screen) != open_.end();
}

platform::Widget* ScreenStack::Innermost() const {
    return open_.empty() ? nullptr : open_.back();
}

// Closes nothing itself; that is up to the handler. False means no screen is open or the innermost
// has no handler, so the press was not used.
bool ScreenStack::Back() {
    const platform::Widget* innermost = Innermost();
    const Entry* entry = innermost ? Find(*innermost) : nullptr;
    if (!entry || !entry->rule.onBack) return false;
    // the handler may close screens: call a copy
    const std::function<void()> onBack = entry->rule.onBack;
    onBack();
    return true;
}

bool ScreenStack::AnyOpen(ScreenHold hold) const {
    for (const platform::Widget* s : open_)
        if (const Entry* e = Find(*s); e && e->rule.hold == hold) return true;
    return false;
}

bool ScreenStack::AnyOpen(ScreenLock lock) const {
    for (const platform::Widget* s : open_)
        if (const Entry* e = Find(*s); e && e->rule.lock == lock) return true;
    return false;
}

// A lock other than these two changes no flag.
void ScreenStack::SetLock(ScreenLock lock, bool on) {
    GameController* gc = GameController::Instance;
    if (!gc) return;
    if (lock == ScreenLock::NewCubePanel) gc->isNewCubePanelOn = on;
    if (lock == ScreenLock::SettingsPanel) gc->isSettingsPanelOn = on;
}
