/*
 * Opens the preference store and builds a scene around it that is ready to run. OpenStore comes
 * first: its result goes to StartGameScene, which moves it into the scene, so the scene owns the
 * store from then on. The screen, data directories and notifications are set before BuildGameScene
 * runs, and the review clock is fitted last, on whatever review service is installed by then.
 */
#include "app/game_session.h"

#include "app/notification_setup.h"

#include <chrono>
#include <filesystem>

#include "platform/log/log.h"
#include "platform/review/desktop_review.h"
#include "platform/review/review_service.h"
#include "platform/services/analytics.h"
#include "platform/services/crash_log.h"
#include "scene/game_scene.h"

std::unique_ptr<platform::PreferenceStore> OpenStore(const std::string& dataDir) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    // A failure here is logged and not fatal: the store is still opened on the same path.
    if (ec)
        platform::Log::Error("Cannot create the data directory " + dataDir + ": " + ec.message());
    // a damaged store is reported to the crash log as it opens
    platform::CrashLog::SetDataDirectory(dataDir);
    return std::make_unique<platform::PreferenceStore>(dataDir + "/prefs.sqlite");
}

std::int64_t WallClockNow() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::unique_ptr<platform::Scene> StartGameScene(const SessionSettings& settings,
                                                std::unique_ptr<platform::PreferenceStore> store) {
    auto scene = std::make_unique<platform::Scene>(std::move(store));
    scene->screen.width = settings.screenWidth;
    scene->screen.height = settings.screenHeight;
    scene->screen.dpi = settings.dpi;
    scene->screen.refreshNumerator = settings.refreshNumerator;
    scene->screen.refreshDenominator = settings.refreshDenominator;
    if (!settings.dataDir.empty()) {
        platform::Analytics::SetDataDirectory(settings.dataDir);
        platform::CrashLog::SetDataDirectory(settings.dataDir);
    }
    ConfigureNotifications(settings);
    GameSceneOptions options;
    options.saveDir = settings.dataDir;
    options.systemLocale = settings.systemLocale;
    // A headless run replays the same for the same seed, so it meets the network only when
    // its data directory names a service; the window always goes online.
    options.onlineService =
        !settings.headless || std::filesystem::exists(settings.dataDir + "/services.json");
    BuildGameScene(*scene, options);
    // With no review service, or one of another kind, the cast gives null and no clock is set. The
    // clock drops the fraction of the scene's unscaled time, so a start of 1000 reads 1002 after
    // 2.9 seconds. It holds a plain pointer to the scene and must not be called once the scene is
    // gone.
    if (settings.clockStart)
        if (auto* review = dynamic_cast<platform::review::DesktopReviewService*>(
                platform::review::ReviewService::Installed()))
            review->clock = [s = scene.get(), start = *settings.clockStart] {
                return start + std::int64_t(s->time.unscaledTime);
            };
    return scene;
}
