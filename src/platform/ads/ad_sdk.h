#pragma once

#include <stdexcept>
#include <string>

#include <glm/glm.hpp>

namespace platform::ads {

enum class BannerPosition { TopCenter, BottomCenter };

/// What an SDK call throws when it cannot be carried out.
class AdSdkError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// The ad mediation SDK as the game calls it, on the main thread. A call only asks: what
/// follows (loaded, load failed, displayed, hidden, ...) arrives later as an event of Banner(),
/// Interstitial() or Rewarded() (ad_events.h), delivered on the main thread once per frame.
/// A call throws AdSdkError when the SDK cannot take it: no SDK runs in the scene, or a test
/// asked for a failure. On this machine the SDK is TestAdNetwork, which shows test ads.
namespace Sdk {

/// Starts the SDK; SdkInitialized() is raised when it is ready. The SDK finds its key in the
/// build's ad configuration itself.
void Initialize();
bool IsInitialized();
void SetUserId(const std::string& userId);

void CreateBanner(const std::string& adUnitId, BannerPosition position);
void SetBannerBackgroundColor(const std::string& adUnitId, glm::vec4 color);
void ShowBanner(const std::string& adUnitId);
void HideBanner(const std::string& adUnitId);
void DestroyBanner(const std::string& adUnitId);
/// How much of the screen's bottom a shown banner covers, in reference pixels of the 1080 x
/// 1920 portrait layout (0 while none shows): the interface keeps its bottom row above it.
float BottomBannerHeight();

void LoadInterstitial(const std::string& adUnitId);
/// True only when a loaded interstitial can be shown now.
bool IsInterstitialReady(const std::string& adUnitId);
void ShowInterstitial(const std::string& adUnitId, const std::string& placement = {},
                      const std::string& customData = {});

void LoadRewardedAd(const std::string& adUnitId);
/// True only when a loaded rewarded video can be shown now.
bool IsRewardedAdReady(const std::string& adUnitId);
void ShowRewardedAd(const std::string& adUnitId, const std::string& placement = {},
                    const std::string& customData = {});

}  // namespace Sdk
}  // namespace platform::ads
