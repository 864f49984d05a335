#include "platform/ads/ad_events.h"

namespace platform::ads {

RewardedEvents& Rewarded() {
    static RewardedEvents events;
    return events;
}

}  // namespace platform::ads
