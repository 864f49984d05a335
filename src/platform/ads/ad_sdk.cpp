/*
 * Forwards the game's SDK calls to the TestAdNetwork of the running scene. Calls that act, and the
 * two readiness questions, go through Network, which throws AdSdkError when there is no network.
 * IsInitialized and BottomBannerHeight answer without one instead. Nothing is kept here, so each
 * call finds the network that is current at that moment.
 */
#include "platform/ads/ad_sdk.h"

#include "platform/ads/test_ad_network.h"

namespace platform::ads::Sdk {
namespace {

// operation goes into the error text, so the caller can tell which call failed. The reference is
// for immediate use only, since the network clears Instance when it is destroyed.
TestAdNetwork& Network(const char* operation) {
    if (!TestAdNetwork::Instance)
        throw AdSdkError(std::string(operation) + ": no ad SDK runs in this scene");
    return *TestAdNetwork::Instance;
}

}  // namespace

void Initialize() {
    Network("Initialize").Initialize();
}
// With no network the answer is false, so this can be asked before any other call.
bool IsInitialized() {
    return TestAdNetwork::Instance && TestAdNetwork::Instance->IsInitialized();
}
void SetUserId(const std::string& userId) {
    Network("SetUserId").SetUserId(userId);
}

void CreateBanner(const std::string& adUnitId, BannerPosition position) {
    Network("CreateBanner").CreateBanner(adUnitId, position);
}
void SetBannerBackgroundColor(const std::string& adUnitId, glm::vec4 color) {
    Network("SetBannerBackgroundColor").SetBannerBackgroundColor(adUnitId, color);
}
void ShowBanner(const std::string& adUnitId) {
    Network("ShowBanner").ShowBanner(adUnitId);
}
void HideBanner(const std::string& adUnitId) {
    Network("HideBanner").HideBanner(adUnitId);
}
// Layout code can ask in a scene without ads: no network means that nothing is covered.
float BottomBannerHeight() {
    TestAdNetwork* network = TestAdNetwork::Instance;
    return network ? network->BottomBannerHeight() : 0.0f;
}

void DestroyBanner(const std::string& adUnitId) {
    Network("DestroyBanner").DestroyBanner(adUnitId);
}

void LoadInterstitial(const std::string& adUnitId) {
    Network("LoadInterstitial").Load(AdFormat::Interstitial, adUnitId);
}
bool IsInterstitialReady(const std::string& adUnitId) {
    return Network("IsInterstitialReady").IsReady(AdFormat::Interstitial, adUnitId);
}
// The placement and the custom data are accepted for the interface's sake; the test network has no
// use for them.
void ShowInterstitial(const std::string& adUnitId, const std::string&, const std::string&) {
    Network("ShowInterstitial").Show(AdFormat::Interstitial, adUnitId);
}

void LoadRewardedAd(const std::string& adUnitId) {
    Network("LoadRewardedAd").Load(AdFormat::Rewarded, adUnitId);
}
bool IsRewardedAdReady(const std::string& adUnitId) {
    return Network("IsRewardedAdReady").IsReady(AdFormat::Rewarded, adUnitId);
}
void ShowRewardedAd(const std::string& adUnitId, const std::string&, const std::string&) {
    Network("ShowRewardedAd").Show(AdFormat::Rewarded, adUnitId);
}

}  // namespace platform::ads::Sdk
