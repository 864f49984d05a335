#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/scene/scene.h"

/// The game scene with its store in the data directory, as both runners start it.
struct SessionSettings {
    std::string dataDir;
    // The window's default size; 540x960 at 210 dpi is a 5.2-inch phone.
    int screenWidth = 540, screenHeight = 960;
    float dpi = 210.0f;
    int refreshNumerator = 60, refreshDenominator = 1;
    bool headless = false;  ///< a scripted run: online only when its data directory names a service
    /// "desktop", "store" or "off" (see Options::notifications; empty is store).
    std::string notifications;
    std::optional<int> notificationIntent;
    /// The desktop's locale as the game reads it (empty optional: the environment's).
    std::optional<std::string> systemLocale;
    /// The wall-clock second the session starts at: what the game reads of the date (the
    /// review prompt's quota) runs on from it with the scene's real time, so that a replay
    /// reads the same dates. Unset: the system clock.
    std::optional<std::int64_t> clockStart;
};

/// The system clock's second now, for SessionSettings::clockStart.
std::int64_t WallClockNow();

/// The preference store of a data directory (created with the directory if missing).
std::unique_ptr<platform::PreferenceStore> OpenStore(const std::string& dataDir);
std::unique_ptr<platform::Scene> StartGameScene(const SessionSettings& settings,
                                                std::unique_ptr<platform::PreferenceStore> store);
