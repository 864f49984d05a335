#pragma once

#include <string>
#include <vector>

#include "platform/ads/ad_events.h"
#include "platform/ads/test_ad_network.h"
#include "platform/services/analytics.h"
#include "platform/services/crash_log.h"
#include "services/ad_controller.h"
#include "support/game_scene_fixture.h"
#include "ui/interface_canvas.h"
#include "ui/ui_controller.h"

/// The game scene with its ad controller and the desktop's test network, as the game starts:
/// the SDK starts in the first frame and every load answers 0.5 s of real time later.
class AdSceneTest : public GameSceneFixture {
  protected:
    using Format = platform::ads::AdFormat;

    void SetUp() override {
        platform::CrashLog::TakeRecent();
        GameSceneFixture::SetUp();
        platform::Analytics::TakeRecent();
    }

    AdController& ads() const { return *AdController::Instance; }
    UIController& ui() const { return *UIController::Instance; }
    platform::PreferenceStore& prefs() const { return scene->Prefs(); }
    platform::ads::TestAdNetwork& network() const {
        return *platform::ads::TestAdNetwork::Instance;
    }
    nlohmann::json Ads() const { return network().Describe(); }
    int Loads(Format f) const { return Ads()[platform::ads::FormatName(f)]["loads"].get<int>(); }
    bool Ready(Format f) const { return Ads()[platform::ads::FormatName(f)]["ready"].get<bool>(); }
    bool Showing() const { return network().FullScreenAdShowing(); }

    /// Ends the cooldown the start of the game began, so an interstitial may show at once.
    void CooldownOver() {
        ads().isInterTimeOver = true;
        ads().startInterCooldown = false;
    }

    /// Runs frames until `count` more loads of the format are asked for; for each, the game
    /// seconds since the load failure before it.
    std::vector<double> ReloadDelays(Format format, int count) {
        std::vector<double> delays;
        double failedAt = Now();
        platform::ads::Subscriptions subs;
        auto failed = [&](const std::string&, const platform::ads::ErrorInfo&) {
            failedAt = Now();
        };
        if (format == Format::Interstitial)
            subs.Add(platform::ads::Interstitial().loadFailed, failed);
        else
            subs.Add(platform::ads::Rewarded().loadFailed, failed);
        int loads = Loads(format);
        for (int frame = 0; frame < platform::FramesIn(300) && int(delays.size()) < count;
             ++frame) {
            Frames(1);
            if (Loads(format) > loads) delays.push_back(std::round((Now() - failedAt) * 10) / 10);
            loads = Loads(format);
        }
        return delays;
    }

    /// The "ad_impression" events sent since the last call.
    static std::vector<platform::ServiceEvent> Impressions() {
        std::vector<platform::ServiceEvent> out;
        for (platform::ServiceEvent& e : platform::Analytics::TakeRecent())
            if (e.name == "ad_impression") out.push_back(std::move(e));
        return out;
    }
};
