/*
 * Plays the ad SDK with test ads: it keeps load slots, banners, at most one full-screen ad on show
 * and a queue of events. SDK calls change this state at once but only queue what is to be told.
 * Update advances the timers, delivers the queue to the channels of ad_events.h and refreshes the
 * overlay, whose callbacks bring clicks and closes back. Initialize has to succeed first, since
 * loads are refused until then. Counters set by FailNextLoads, FailNextDisplays and
 * ThrowOnNextCalls make later steps fail on request.
 */
#include "platform/ads/test_ad_network.h"

#include <cmath>

#include "platform/log/callback_guard.h"
#include "platform/log/log.h"

namespace platform::ads {
namespace {

// The network's error codes (the game reads none of them).
const ErrorInfo kNoFill{204, "No fill"};
const ErrorInfo kTestLoadFailure{-5001, "Test load failure"};
const ErrorInfo kNotStarted{-1, "The SDK has not started"};
const ErrorInfo kNotAnAdUnit{-5603, "Not an ad unit id"};
const ErrorInfo kAnotherShowing{-23, "Another full-screen ad is showing"};
const ErrorInfo kNotReady{-24, "No ad is ready"};
const ErrorInfo kTestDisplayFailure{-4205, "Test display failure"};

// Timers are sums of frame times and rarely land exactly on their target. This slack keeps a
// rounding error from costing an extra frame.
constexpr double kEpsilon = 1e-9;

// Keeps three decimals, so 1.23456 becomes 1.235. Adding 0.0 turns a negative zero, which rounding
// -0.0001 gives, into a plain 0.
double Rounded(double v) {
    return std::round(v * 1000.0) / 1000.0 + 0.0;
}

// The interstitial or the rewarded channels, which have the same events.
template <class F>
void WithChannels(AdFormat format, F&& use) {
    // `use` is a generic lambda because the two channel sets differ in type. Anything but
    // Interstitial goes to Rewarded(), so FinishLoad raises banner events on Banner() itself.
    if (format == AdFormat::Interstitial)
        use(Interstitial());
    else
        use(Rewarded());
}

}  // namespace

const char* FormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

// For log lines: "banner", "interstitial", "rewarded video".
std::string Described(AdFormat format) {
    return format == AdFormat::Rewarded ? "rewarded video" : FormatName(format);
}

// The reverse of FormatName, with an exact match: "rewarded" is found, but "Rewarded" and the
// log's "rewarded video" are not.
std::optional<AdFormat> FormatNamed(std::string_view name) {
    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded})
        if (name == FormatName(f)) return f;
    return std::nullopt;
}

// The callbacks hold `this`, so the network has to stay at the same address for as long as its
// overlay may call them.
TestAdNetwork::TestAdNetwork() {
    // The time rule is checked again here, so a close reported by the overlay cannot end an ad
    // early.
    overlay_.onClose = [this] {
        if (Closable()) Close();
    };
    overlay_.onClickAd = [this] { ClickAd(); };
    overlay_.onClickBanner = [this] {
        for (const auto& [unit, banner] : banners_)
            if (banner.shown && banner.slot.loaded) {
                // The info is made now and captured by value, as for the other queued events: by
                // the time the event runs, the banner may have been destroyed.
                const AdInfo info = InfoFor(AdFormat::Banner, unit);
                Queue([unit, info] { Banner().clicked.Raise(unit, info); });
            }
    };
}

void TestAdNetwork::Awake() {
    RegisterInstance(this);
}

void TestAdNetwork::OnDestroy() {
    // the SDK is gone with its object: calls from now on find none
    if (Instance == this) Instance = nullptr;
}

// Every SDK call passes here first: a failure a test asked for throws as the call's own.
void TestAdNetwork::Enter(const char* operation) {
    // One count serves all operations: after ThrowOnNextCalls(2) the next two calls that come
    // through here throw, whichever they are. Callers enter before they touch any state, so a call
    // that throws has changed nothing else.
    if (throws_ <= 0) return;
    --throws_;
    throw AdSdkError(std::string("test failure of ") + operation);
}

void TestAdNetwork::Initialize() {
    Enter("Initialize");
    // A second call does nothing, so SdkInitialized is raised once for this network.
    if (initialized_) return;
    if (!IsSdkKey(sdkKey)) {
        Log::Error("Test ads: the ad configuration has no valid SDK key; the SDK does not start");
        return;
    }
    // The flag is set at once, so a load asked for in the same frame is accepted even though the
    // event has yet to be delivered.
    initialized_ = true;
    Queue([] {
        Log::Info("Test ads: SDK initialised");
        SdkInitialized().Raise(SdkConfiguration{true, ""});
    });
}

void TestAdNetwork::SetUserId(const std::string& userId) {
    Enter("SetUserId");
    userId_ = userId;
}

TestAdNetwork::BannerSlot* TestAdNetwork::FindBanner(const std::string& adUnitId) {
    const auto it = banners_.find(adUnitId);
    return it == banners_.end() ? nullptr : &it->second;
}

void TestAdNetwork::CreateBanner(const std::string& adUnitId, BannerPosition position) {
    Enter("CreateBanner");
    // Creates the entry on first use. Calling again for the same unit moves the banner, and starts
    // a new load only if none is running or finished.
    BannerSlot& banner = banners_[adUnitId];
    banner.position = position;
    Slot& slot = banner.slot;
    if (slot.loading || slot.loaded) return;
    // Refused loads count too: the number is of requests, not of ads.
    ++slot.loads;
    const ErrorInfo* refused = !initialized_           ? &kNotStarted
                               : !IsAdUnitId(adUnitId) ? &kNotAnAdUnit
                                                       : nullptr;
    // A refusal is reported like a failed load, through the queue, so the caller hears of it in
    // its handler and not in the middle of its own call. The entry stays, so ShowBanner still
    // finds the banner.
    if (refused) {
        Log::Warning(std::string("Test ads: banner refused: ") + refused->message);
        Queue([adUnitId, e = *refused] { Banner().loadFailed.Raise(adUnitId, e); });
        return;
    }
    StartLoad(slot);
}

void TestAdNetwork::SetBannerBackgroundColor(const std::string& adUnitId, glm::vec4 color) {
    Enter("SetBannerBackgroundColor");
    if (BannerSlot* banner = FindBanner(adUnitId)) banner->background = color;
}

void TestAdNetwork::ShowBanner(const std::string& adUnitId) {
    Enter("ShowBanner");
    BannerSlot* banner = FindBanner(adUnitId);
    if (!banner) {
        Log::Warning("Test ads: a banner that was never created cannot be shown");
        return;
    }
    // The wish to show is kept even when no ad has loaded yet; AdvanceBanners then reports the
    // revenue once the load succeeds.
    banner->shown = true;
    // paid keeps hiding and showing the same banner from reporting its revenue twice.
    if (banner->slot.loaded && !banner->paid) {
        banner->paid = true;
        Queue([adUnitId, info = InfoFor(AdFormat::Banner, adUnitId)] {
            Banner().revenuePaid.Raise(adUnitId, info);
        });
    }
}

void TestAdNetwork::HideBanner(const std::string& adUnitId) {
    Enter("HideBanner");
    if (BannerSlot* banner = FindBanner(adUnitId)) banner->shown = false;
}

void TestAdNetwork::DestroyBanner(const std::string& adUnitId) {
    Enter("DestroyBanner");
    // Drops the load, the retry timer and the paid mark together, so creating the unit again
    // starts afresh. Events already queued are still delivered.
    banners_.erase(adUnitId);
}

void TestAdNetwork::Load(AdFormat format, const std::string& adUnitId) {
    Enter(format == AdFormat::Rewarded ? "LoadRewardedAd" : "LoadInterstitial");
    if (format == AdFormat::Banner) throw AdSdkError("a banner loads when it is created");
    // The key holds format and unit, so the same id used for both formats would have two separate
    // slots.
    Slot& slot = slots_[{format, adUnitId}];
    if (slot.loading || slot.loaded) return;  // one ad per unit at a time
    ++slot.loads;
    const ErrorInfo* refused = !initialized_           ? &kNotStarted
                               : !IsAdUnitId(adUnitId) ? &kNotAnAdUnit
                                                       : nullptr;
    if (refused) {
        Log::Warning(std::string("Test ads: ") + FormatName(format) +
                     " load refused: " + refused->message);
        Queue([format, adUnitId, e = *refused] {
            WithChannels(format, [&](auto& channels) { channels.loadFailed.Raise(adUnitId, e); });
        });
        return;
    }
    StartLoad(slot);
}

bool TestAdNetwork::IsReady(AdFormat format, const std::string& adUnitId) {
    Enter(format == AdFormat::Rewarded ? "IsRewardedAdReady" : "IsInterstitialReady");
    const auto it = slots_.find({format, adUnitId});
    // A loaded ad is not ready while another covers the screen, since Show would refuse it. find
    // is used so that asking does not create a slot.
    return it != slots_.end() && it->second.loaded && !showing_;
}

void TestAdNetwork::Show(AdFormat format, const std::string& adUnitId) {
    Enter(format == AdFormat::Rewarded ? "ShowRewardedAd" : "ShowInterstitial");
    // Made before the checks because displayFailed carries the ad's info as well.
    const AdInfo info = InfoFor(format, adUnitId);
    auto fail = [&](const ErrorInfo& e) {
        Log::Warning("Test ads: the " + Described(format) + " could not be shown: " + e.message);
        Queue([format, adUnitId, e, info] {
            WithChannels(format,
                         [&](auto& channels) { channels.displayFailed.Raise(adUnitId, e, info); });
        });
    };
    // Checked before the slot is touched, so an ad refused because another is showing stays loaded
    // and can be shown later.
    if (showing_) return fail(kAnotherShowing);
    const auto it = slots_.find({format, adUnitId});
    if (it == slots_.end() || !it->second.loaded) return fail(kNotReady);
    // Cleared before the forced failure is tested, so that failure uses up the ad too and the game
    // has to load another.
    it->second.loaded = false;  // an ad is shown once, or fails once
    if (TakeForced(failDisplays_, format)) return fail(kTestDisplayFailure);

    showing_ = Showing{format, adUnitId};
    Log::Info("Test ads: showing a test " + Described(format));
    // Queued ahead of the revenue event below, so handlers hear displayed first.
    Queue([format, adUnitId, info] {
        WithChannels(format, [&](auto& channels) { channels.displayed.Raise(adUnitId, info); });
    });
    // an interstitial is paid when it is seen, a rewarded video when it has been watched
    if (format == AdFormat::Interstitial)
        Queue([adUnitId, info] { Interstitial().revenuePaid.Raise(adUnitId, info); });
    RefreshOverlay();
}

void TestAdNetwork::StartLoad(Slot& slot) {
    slot.loading = true;
    // The time is fixed when the load starts; a later change of the setting affects only later
    // loads.
    slot.loadLeft = settings.loadSeconds;
}

bool TestAdNetwork::TakeForced(PerFormat& counts, AdFormat format) {
    // A failure asked for this very format is used up before one asked for any format. With one of
    // each waiting, a banner takes its own and leaves the general one for whichever format comes
    // next.
    for (size_t i : {size_t(format), kAnyFormat})
        if (counts[i] > 0) {
            --counts[i];
            return true;
        }
    return false;
}

// Spreads the fill rate evenly over the loads: load n fills when it raises the count of ads
// that rate * (n + 1) allows, so 0.5 fills the first, third, fifth... load.
bool TestAdNetwork::Fills(AdFormat format) {
    const double rate = std::clamp(settings.fillRate, 0.0, 1.0);
    const int n = fillDraws_[size_t(format)]++;
    // With a rate of 0.25, load 0 compares 1 with 0 and fills, loads 1 to 3 compare 1 with 1 and
    // do not, and load 4 compares 2 with 1 and fills again. Rate 0 never fills and rate 1 always
    // does. The epsilon keeps a product just above a whole number from being rounded up to the
    // next.
    return std::ceil(rate * (n + 1) - kEpsilon) > std::ceil(rate * n - kEpsilon);
}

void TestAdNetwork::FinishLoad(AdFormat format, const std::string& adUnitId, Slot& slot) {
    slot.loading = false;
    const bool forced = TakeForced(failLoads_, format);
    // Fills is not asked after a forced failure, so such a failure takes no turn in the fill
    // pattern: at 0.5, a forced first load leaves the second one to fill.
    if (!forced && Fills(format)) {
        slot.loaded = true;
        Log::Info("Test ads: " + Described(format) + " loaded");
        const AdInfo info = InfoFor(format, adUnitId);
        if (format == AdFormat::Banner)
            Queue([adUnitId, info] { Banner().loaded.Raise(adUnitId, info); });
        else
            Queue([format, adUnitId, info] {
                WithChannels(format,
                             [&](auto& channels) { channels.loaded.Raise(adUnitId, info); });
            });
        return;
    }
    const ErrorInfo error = forced ? kTestLoadFailure : kNoFill;
    Log::Info("Test ads: " + Described(format) + " load failed: " + error.message);
    if (format == AdFormat::Banner)
        Queue([adUnitId, error] { Banner().loadFailed.Raise(adUnitId, error); });
    else
        Queue([format, adUnitId, error] {
            WithChannels(format,
                         [&](auto& channels) { channels.loadFailed.Raise(adUnitId, error); });
        });
}

void TestAdNetwork::AdvanceLoads(double seconds) {
    // FinishLoad only queues its events. No handler runs inside this loop, so none can add a slot
    // while the map is being walked.
    for (auto& [key, slot] : slots_) {
        if (!slot.loading) continue;
        slot.loadLeft -= seconds;
        // Time left over in a long frame is dropped; a load finishes at most once per update.
        if (slot.loadLeft <= kEpsilon) FinishLoad(key.first, key.second, slot);
    }
}

void TestAdNetwork::AdvanceBanners(double seconds) {
    for (auto& [unit, banner] : banners_) {
        Slot& slot = banner.slot;
        if (slot.loading) {
            // A banner is either loading or waiting to retry, and an update advances just one of
            // the two, so a retry started below begins counting down in the next update.
            slot.loadLeft -= seconds;
            if (slot.loadLeft > kEpsilon) continue;
            FinishLoad(AdFormat::Banner, unit, slot);
            if (!slot.loaded) {
                // Banners ask again by themselves after a failure. For the other formats the game
                // has to call Load again.
                banner.retryLeft = settings.bannerRetrySeconds;
            } else if (banner.shown) {
                // The banner was shown before its ad arrived, so the revenue that ShowBanner could
                // not report is due now. FinishLoad has already queued loaded, which therefore
                // comes first.
                banner.paid = true;
                Queue([unit, info = InfoFor(AdFormat::Banner, unit)] {
                    Banner().revenuePaid.Raise(unit, info);
                });
            }
        } else if (banner.retryLeft >= 0) {
            banner.retryLeft -= seconds;
            if (banner.retryLeft > kEpsilon) continue;
            // A negative value means that no retry is waiting.
            banner.retryLeft = -1;
            ++slot.loads;
            StartLoad(slot);
        }
    }
}

void TestAdNetwork::AdvanceShowing(double seconds) {
    if (!showing_) return;
    // Counted for both formats, because an interstitial's close button depends on it as well.
    // Below, only a rewarded video that has not yet earned its reward goes on.
    showing_->seconds += seconds;
    if (showing_->format != AdFormat::Rewarded || showing_->rewardEarned) return;
    if (showing_->seconds < settings.rewardedSeconds - kEpsilon) return;
    // Set before the events are queued, so the reward is given once however long the video stays
    // open; it also makes the video closable.
    showing_->rewardEarned = true;
    Log::Info("Test ads: the rewarded video was watched to its end");
    const std::string unit = showing_->adUnitId;
    const AdInfo info = InfoFor(AdFormat::Rewarded, unit);
    // The reward is queued ahead of the revenue, and both ahead of hidden, because a close can
    // only be queued later.
    Queue([unit, info] { Rewarded().rewardReceived.Raise(unit, Reward{"test reward", 1}, info); });
    Queue([unit, info] { Rewarded().revenuePaid.Raise(unit, info); });
}

bool TestAdNetwork::Closable() const {
    if (!showing_) return false;
    if (showing_->format == AdFormat::Rewarded) return showing_->rewardEarned;
    // With the default of 3 seconds, an ad that has run for 2.9999999999 counts as closable.
    return showing_->seconds >= settings.interstitialClosableAfter - kEpsilon;
}

void TestAdNetwork::Close() {
    // Needs an ad on show, which callers check first. The copy is taken because the reset destroys
    // the original while the event still needs its format and unit.
    const Showing closed = *showing_;
    showing_.reset();
    Log::Info("Test ads: the " + Described(closed.format) + " was closed");
    Queue([closed, info = InfoFor(closed.format, closed.adUnitId)] {
        WithChannels(closed.format,
                     [&](auto& channels) { channels.hidden.Raise(closed.adUnitId, info); });
    });
    RefreshOverlay();
}

// Closes without asking Closable, unlike the overlay's button and the Back key. A rewarded video
// ended early this way raises hidden without a reward.
bool TestAdNetwork::CloseAd() {
    if (!showing_) return false;
    Close();
    return true;
}

bool TestAdNetwork::ClickAd() {
    if (!showing_) return false;
    Queue([format = showing_->format, unit = showing_->adUnitId,
           info = InfoFor(showing_->format, showing_->adUnitId)] {
        WithChannels(format, [&](auto& channels) { channels.clicked.Raise(unit, info); });
    });
    return true;
}

void TestAdNetwork::FailNextLoads(std::optional<AdFormat> format, int count) {
    // No format means the shared count for any format. Calls add up, and a negative count changes
    // nothing.
    failLoads_[format ? size_t(*format) : kAnyFormat] += std::max(0, count);
}

void TestAdNetwork::FailNextDisplays(std::optional<AdFormat> format, int count) {
    failDisplays_[format ? size_t(*format) : kAnyFormat] += std::max(0, count);
}

void TestAdNetwork::ThrowOnNextCalls(int count) {
    throws_ += std::max(0, count);
}

void TestAdNetwork::Queue(std::function<void()> event) {
    queue_.push_back(std::move(event));
}

void TestAdNetwork::DeliverEvents() {
    // events raised by the handlers wait for the next frame
    std::vector<std::function<void()>> now;
    // The swap leaves queue_ empty before the first handler runs, so a handler that calls the SDK
    // adds to the new queue and cannot disturb the list being walked.
    now.swap(queue_);
    // Each event is guarded on its own, so one that throws does not hold back those behind it.
    for (const auto& event : now) RunGuarded("an ad event handler", event);
}

void TestAdNetwork::Update() {
    // Unscaled time keeps the ads running while the game itself is frozen.
    const double seconds = scene().time.unscaledDeltaTime;
    // The timers go first, so an event they cause is delivered in the same frame. The overlay
    // comes last because handlers may have shown or hidden something.
    AdvanceLoads(seconds);
    AdvanceBanners(seconds);
    AdvanceShowing(seconds);
    DeliverEvents();
    RefreshOverlay();
}

AdInfo TestAdNetwork::InfoFor(AdFormat format, const std::string& adUnitId) const {
    switch (format) {
        case AdFormat::Banner:
            return {settings.networkName, adUnitId, "BANNER", settings.bannerRevenue};
        case AdFormat::Interstitial:
            return {settings.networkName, adUnitId, "INTER", settings.interstitialRevenue};
        case AdFormat::Rewarded:
            return {settings.networkName, adUnitId, "REWARDED", settings.rewardedRevenue};
    }
    return {};
}

void TestAdNetwork::RefreshOverlay() {
    BannerView banner;
    for (const auto& [unit, b] : banners_)
        if (b.shown) {
            banner = {true, b.slot.loaded, b.background, b.position};
            break;
        }
    std::optional<FullScreenView> full;
    if (showing_) {
        const bool rewarded = showing_->format == AdFormat::Rewarded;
        const double length =
            rewarded ? settings.rewardedSeconds : settings.interstitialClosableAfter;
        // One second into a 4 second ad gives 3 seconds left and a share of 0.25. Past the end the
        // time left stays at 0, and a length of 0 counts as complete instead of dividing by zero.
        full = FullScreenView{rewarded, std::max(0.0, length - showing_->seconds),
                              length > 0 ? showing_->seconds / length : 1.0, Closable(),
                              showing_->rewardEarned};
    }
    overlay_.Refresh(banner, full);
}

bool TestAdNetwork::TakeInput(Input::EventType type, glm::vec2 screen, int screenWidth,
                              int screenHeight) {
    // Brings the overlay up to date first, so that the pointer is tested against what is on show
    // now; the second refresh below takes in what the callbacks changed.
    RefreshOverlay();
    if (type == Input::EventType::Back) {
        // Back belongs to the game while no full-screen ad shows. During one it is always taken,
        // even when the ad cannot be closed yet, so it never reaches the game behind.
        if (!showing_) return false;
        if (Closable()) Close();
        return true;
    }
    const bool taken = overlay_.TakePointer(type, screen, screenWidth, screenHeight);
    RefreshOverlay();
    return taken;
}

void TestAdNetwork::AppendDraws(std::vector<UiDraw>& out, int screenWidth, int screenHeight) {
    // The game may have shown or hidden an ad since Update, and the frame should be drawn with
    // that change.
    RefreshOverlay();
    overlay_.AppendDraws(out, screenWidth, screenHeight);
}

nlohmann::json TestAdNetwork::Describe() const {
    using nlohmann::json;
    // Sums up a format over all its ad units: the flags are joined with "or" and the loads are
    // added.
    auto format = [this](AdFormat f) {
        json out = {{"loading", false}, {"loaded", false}, {"loads", 0}};
        for (const auto& [key, slot] : slots_)
            if (key.first == f) {
                out["loading"] = out["loading"].get<bool>() || slot.loading;
                out["loaded"] = out["loaded"].get<bool>() || slot.loaded;
                out["loads"] = out["loads"].get<int>() + slot.loads;
            }
        // The same rule as IsReady, worked out here because IsReady passes through Enter and could
        // use up a throw that a test has asked for.
        out["ready"] = out["loaded"].get<bool>() && !showing_;
        return out;
    };
    // Stays null when no banner has been created, as retryIn does when no retry is waiting.
    json banner = nullptr;
    for (const auto& [unit, b] : banners_)
        banner = {{"shown", b.shown},
                  {"loading", b.slot.loading},
                  {"loaded", b.slot.loaded},
                  {"loads", b.slot.loads},
                  {"retryIn", b.retryLeft >= 0 ? json(Rounded(b.retryLeft)) : json(nullptr)}};
    json showing = nullptr;
    if (showing_) {
        const bool rewarded = showing_->format == AdFormat::Rewarded;
        const double length =
            rewarded ? settings.rewardedSeconds : settings.interstitialClosableAfter;
        showing = {{"format", FormatName(showing_->format)},
                   {"seconds", Rounded(showing_->seconds)},
                   {"secondsLeft", Rounded(std::max(0.0, length - showing_->seconds))},
                   {"closable", Closable()},
                   {"rewardEarned", showing_->rewardEarned}};
    }
    auto counts = [](const PerFormat& c) {
        // The labels rely on the numeric order of AdFormat, with kAnyFormat as the last index.
        return json{{"banner", c[0]}, {"interstitial", c[1]}, {"rewarded", c[2]}, {"any", c[3]}};
    };
    return {{"initialized", initialized_},
            {"settings",
             {{"loadSeconds", settings.loadSeconds},
              {"fillRate", settings.fillRate},
              {"interstitialClosableAfter", settings.interstitialClosableAfter},
              {"rewardedSeconds", settings.rewardedSeconds}}},
            {"banner", banner},
            {"interstitial", format(AdFormat::Interstitial)},
            {"rewarded", format(AdFormat::Rewarded)},
            {"showing", showing},
            {"pending",
             {{"loadFail", counts(failLoads_)},
              {"displayFail", counts(failDisplays_)},
              {"throw", throws_}}},
            {"overlay", overlay_.Describe()}};
}

float TestAdNetwork::BottomBannerHeight() const {
    for (const auto& [id, banner] : banners_)
        if (banner.shown && banner.slot.loaded && banner.position == BannerPosition::BottomCenter)
            return TestAdOverlay::kBannerHeight;
    return 0.0f;
}

}  // namespace platform::ads
