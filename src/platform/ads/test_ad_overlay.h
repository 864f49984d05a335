#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "platform/ads/ad_sdk.h"
#include "platform/scene/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"

namespace platform::ads {

/// What the banner strip shows.
struct BannerView {
    bool shown = false;
    bool filled = false;  ///< an ad is loaded into it; else only its background shows
    glm::vec4 background{0, 0, 0, 0};
    BannerPosition position = BannerPosition::BottomCenter;
};

/// What the full-screen ad shows.
struct FullScreenView {
    bool rewarded = false;
    double secondsLeft = 0;  ///< of the video, or until the interstitial can be closed
    double progress = 0;     ///< of the video, 0..1
    bool closable = false;
    bool rewardEarned = false;
};

/// The test ads on screen: a canvas of their own, drawn over the game's interface. A banner
/// strip (a creative on the banner's background colour) and one full-screen ad, each marked
/// "TEST AD" in a yellow badge so nobody mistakes them for real ones.
///
/// The canvas lays out like the interface (1080 x 1920 reference pixels, fitted to the width on
/// a portrait screen and to the height on a wide one); a banner is 150 reference pixels high,
/// a 50-point banner on a phone 360 points wide.
class TestAdOverlay {
  public:
    /// The bottom banner's height in reference pixels.
    static constexpr float kBannerHeight = 150;

    TestAdOverlay();

    /// The player's taps: the close button, the full-screen ad's body, the banner.
    std::function<void()> onClose;
    std::function<void()> onClickAd;
    std::function<void()> onClickBanner;

    void Refresh(const BannerView& banner, const std::optional<FullScreenView>& fullScreen);

    /// A pointer event in screen pixels (bottom-left origin). A press on a shown ad (anywhere
    /// while a full-screen ad covers the game) is the ads', and so are its moves and release;
    /// true when this event was taken.
    bool TakePointer(Input::EventType type, glm::vec2 screen, int screenWidth, int screenHeight);
    void AppendDraws(std::vector<UiDraw>& out, int screenWidth, int screenHeight);
    void Layout(int screenWidth, int screenHeight);

    /// The texts and buttons the player sees now, for the state dump.
    nlohmann::json Describe() const;

    Canvas& canvas() { return canvas_; }

    // The widgets, for tests that look at them.
    Panel* banner = nullptr;
    Button* bannerCreative = nullptr;
    Panel* fullScreen = nullptr;
    Label* title = nullptr;
    Button* creative = nullptr;
    Label* countdown = nullptr;
    Image* progress = nullptr;
    Label* status = nullptr;
    Button* closeButton = nullptr;

  private:
    void BuildBanner();
    void BuildFullScreen();

    Canvas canvas_;
    Widget* progressTrack_ = nullptr;
    bool pressTaken_ = false;
};

}  // namespace platform::ads
