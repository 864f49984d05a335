#pragma once

#include <string>
#include <string_view>

namespace platform::ads {

/// The three ad units of one platform's build.
struct AdUnitIds {
    std::string banner;
    std::string interstitial;
    std::string rewarded;
};

/// How the desktop's test ads behave. Every time is real time: the SDK's world does not stop
/// when the game freezes.
struct TestAdSettings {
    double loadSeconds = 0.5;  ///< from a load request to its answer
    double fillRate = 1.0;     ///< the share of loads that get an ad (0..1), spread evenly
    double interstitialClosableAfter = 3.0;  ///< before the interstitial's close button shows
    double rewardedSeconds = 6.0;            ///< the rewarded video's countdown
    double bannerRetrySeconds = 10.0;        ///< a banner that got no ad asks again after this
    std::string networkName = "Desktop Test Network";
    double bannerRevenue = 0.0004;  ///< US dollars per impression
    double interstitialRevenue = 0.006;
    double rewardedRevenue = 0.012;
};

/// The ad configuration of a build: the SDK key, the mediation platform's name that every
/// impression report carries, the ad unit ids of the Android and iOS builds, and how the
/// desktop's test ads behave. The key and the ids belong to the ad account: nothing logs them.
struct AdConfig {
    std::string sdkKey;
    std::string platformName;
    AdUnitIds android;
    AdUnitIds ios;
    TestAdSettings test;
};

/// An ad unit id: 16 lowercase hexadecimal digits.
bool IsAdUnitId(std::string_view text);
/// An SDK key: 86 characters, each a letter, a digit, '_' or '-'.
bool IsSdkKey(std::string_view text);

/// Reads "ads.json" of a data directory. Never fails: a missing or damaged file, or a value of
/// the wrong form, is logged (naming the entry, never its value) and leaves that entry empty,
/// which keeps that part of the ads off, or a setting at its default.
AdConfig LoadAdConfig(const std::string& dataDir);
/// The same for a text; `source` names it in the log.
AdConfig ParseAdConfig(const std::string& text, const std::string& source);

}  // namespace platform::ads
