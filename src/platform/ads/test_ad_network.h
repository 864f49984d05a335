#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ads/ad_config.h"
#include "platform/ads/ad_events.h"
#include "platform/ads/ad_sdk.h"
#include "platform/ads/test_ad_overlay.h"
#include "platform/scene/scene.h"
#include "platform/scene/single_instance.h"

namespace platform::ads {

enum class AdFormat { Banner, Interstitial, Rewarded };
/// "banner", "interstitial" or "rewarded".
const char* FormatName(AdFormat format);
std::optional<AdFormat> FormatNamed(std::string_view name);

/// The ad SDK of the desktop build: a scene object that plays an ad network serving test ads,
/// each clearly marked as one. Sdk:: calls reach the scene's instance.
///
/// - Loads answer after `settings.loadSeconds` of real time; `settings.fillRate` of them get an
///   ad, spread evenly (at 0.5 every second load fills, the first one included).
/// - A banner strip lies at the bottom of the screen while shown; it loads when created and
///   asks again `bannerRetrySeconds` after a load without an ad. Each loaded banner that is
///   shown pays one impression.
/// - The interstitial covers the window; its close button appears after
///   `interstitialClosableAfter` seconds. It is paid when displayed.
/// - The rewarded video covers the window with a countdown of `rewardedSeconds`; at its end it
///   raises reward received and revenue paid, and shows its close button. Closing raises hidden.
/// - Every event is queued and raised in this object's Update, on the main thread, each inside
///   the engine's boundary: a handler that throws is logged and the next event still comes.
///
/// The game's time while a full-screen ad shows: it runs on. On a phone the ad's own screen
/// pauses the app; here the ad only covers the game, takes every pointer press and the back
/// key, and leaves the clocks alone. A caller that wants the game to stand still during its ad
/// freezes it itself with its own screen (the rescue offer does), and the real-time
/// interstitial cooldown counts on either way.
class TestAdNetwork : public Component, public SingleInstance<TestAdNetwork> {
  public:
    TestAdSettings settings;
    /// The SDK's key, from the build's ad configuration: Initialize starts the SDK only with a
    /// key of the right form. Never logged.
    std::string sdkKey;

    TestAdNetwork();

    // The SDK's operations (the Sdk:: calls of ad_sdk.h). Each may throw AdSdkError.
    void Initialize();
    bool IsInitialized() const { return initialized_; }
    void SetUserId(const std::string& userId);
    void CreateBanner(const std::string& adUnitId, BannerPosition position);
    void SetBannerBackgroundColor(const std::string& adUnitId, glm::vec4 color);
    void ShowBanner(const std::string& adUnitId);
    void HideBanner(const std::string& adUnitId);
    void DestroyBanner(const std::string& adUnitId);
    /// Interstitial or rewarded.
    void Load(AdFormat format, const std::string& adUnitId);
    bool IsReady(AdFormat format, const std::string& adUnitId);
    void Show(AdFormat format, const std::string& adUnitId);

    // What a test or the headless protocol can make happen. Without a format, the next load
    // (or show) of any format takes it.
    void FailNextLoads(std::optional<AdFormat> format, int count = 1);
    void FailNextDisplays(std::optional<AdFormat> format, int count = 1);
    /// The next `count` SDK calls throw AdSdkError.
    void ThrowOnNextCalls(int count = 1);
    /// Closes the full-screen ad at once, as a player who leaves it early would: a rewarded
    /// video closed before its end pays and rewards nothing. False when none shows.
    bool CloseAd();
    /// A tap on the full-screen ad's picture (a click); false when none shows.
    bool ClickAd();

    bool FullScreenAdShowing() const { return showing_.has_value(); }
    /// The reference-pixel height a shown bottom banner covers; 0 when none shows.
    float BottomBannerHeight() const;
    /// The player may close the full-screen ad now (with its button or the back key).
    bool Closable() const;

    /// The pointer and the back key, before the game's interface: true when the ads took it.
    /// A full-screen ad takes every press and the back key (which closes it once it may be
    /// closed); a shown banner takes presses on itself.
    bool TakeInput(Input::EventType type, glm::vec2 screen, int screenWidth, int screenHeight);
    /// The ads' draw items, to add after the interface's so that they lie on top.
    void AppendDraws(std::vector<UiDraw>& out, int screenWidth, int screenHeight);
    TestAdOverlay& Overlay() { return overlay_; }

    /// Everything about the ads but the key and the ids: loads, what shows, what will fail.
    nlohmann::json Describe() const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    struct Slot {
        bool loading = false;
        bool loaded = false;
        double loadLeft = 0;
        int loads = 0;  ///< load requests taken
    };
    struct BannerSlot {
        BannerPosition position = BannerPosition::BottomCenter;
        glm::vec4 background{0, 0, 0, 0};
        bool shown = false;
        bool paid = false;  ///< the loaded banner's impression was paid
        double retryLeft = -1;
        Slot slot;
    };
    struct Showing {
        AdFormat format;
        std::string adUnitId;
        double seconds = 0;
        bool rewardEarned = false;
    };
    static constexpr size_t kAnyFormat = 3;
    using PerFormat = std::array<int, 4>;  // banner, interstitial, rewarded, any

    void Enter(const char* operation);
    void StartLoad(Slot& slot);
    bool TakeForced(PerFormat& counts, AdFormat format);
    bool Fills(AdFormat format);
    void AdvanceLoads(double seconds);
    void FinishLoad(AdFormat format, const std::string& adUnitId, Slot& slot);
    void AdvanceBanners(double seconds);
    void AdvanceShowing(double seconds);
    void Close();
    void Queue(std::function<void()> event);
    void DeliverEvents();
    void RefreshOverlay();
    AdInfo InfoFor(AdFormat format, const std::string& adUnitId) const;
    BannerSlot* FindBanner(const std::string& adUnitId);

    bool initialized_ = false;
    std::string userId_;
    std::map<std::string, BannerSlot> banners_;
    std::map<std::pair<AdFormat, std::string>, Slot> slots_;
    std::optional<Showing> showing_;
    std::array<int, 3> fillDraws_{};  // loads answered per format, for the even fill
    PerFormat failLoads_{};
    PerFormat failDisplays_{};
    int throws_ = 0;
    std::vector<std::function<void()>> queue_;
    TestAdOverlay overlay_;
};

}  // namespace platform::ads
