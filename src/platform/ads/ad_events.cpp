/*
 * Holds the process-wide event channels as function-local statics, built on first use, so
 * subscribers and raisers reach the same objects whatever starts first.
 */
#include "platform/ads/ad_events.h"

namespace platform::ads {

RewardedEvents& Rewarded() {
    static RewardedEvents events;
    return events;
}

BannerEvents& Banner() {
    static BannerEvents events;
    return events;
}

InterstitialEvents& Interstitial() {
    static InterstitialEvents events;
    return events;
}

Event<const SdkConfiguration&>& SdkInitialized() {
    static Event<const SdkConfiguration&> event;
    return event;
}

}  // namespace platform::ads
