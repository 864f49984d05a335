#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/log/callback_guard.h"

namespace platform::ads {

/// What an ad network tells about one ad.
struct AdInfo {
    std::string networkName;
    std::string adUnitIdentifier;
    std::string adFormat;
    double revenue = 0.0;  ///< US dollars
};
struct ErrorInfo {
    int code = 0;
    std::string message;
};
struct Reward {
    std::string label;
    int amount = 0;
};

/// One event channel with several subscribers, each added and removed by its subscriber.
/// Raised on the main thread only; a handler may unsubscribe itself or others while it runs.
/// Each handler runs inside the engine's boundary: one that throws is logged and the others
/// still hear the event.
template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;
    using Id = unsigned;

    Id Subscribe(Handler h) {
        handlers_.push_back({++lastId_, std::move(h)});
        return lastId_;
    }
    void Unsubscribe(Id id) {
        for (auto& e : handlers_)
            if (e.id == id) e.handler = nullptr;
    }
    void Raise(Args... args) {
        // copied: a handler may change the list
        const std::vector<Entry> now = handlers_;
        for (const Entry& e : now)
            if (e.handler && Live(e.id))
                RunGuarded("an ad event handler", [&] { e.handler(args...); });
        std::erase_if(handlers_, [](const Entry& e) { return !e.handler; });
    }
    size_t Subscribers() const {
        size_t n = 0;
        for (const Entry& e : handlers_) n += e.handler ? 1 : 0;
        return n;
    }

  private:
    struct Entry {
        Id id;
        Handler handler;
    };
    bool Live(Id id) const {
        for (const Entry& e : handlers_)
            if (e.id == id) return bool(e.handler);
        return false;
    }
    std::vector<Entry> handlers_;
    Id lastId_ = 0;
};

/// What the SDK tells when it has started; the game does not read it.
struct SdkConfiguration {
    bool isTestMode = false;
    std::string countryCode;
};

/// The banner channels; every event carries the ad unit id first.
struct BannerEvents {
    Event<const std::string&, const AdInfo&> loaded;
    Event<const std::string&, const ErrorInfo&> loadFailed;
    Event<const std::string&, const AdInfo&> clicked;
    Event<const std::string&, const AdInfo&> revenuePaid;
    Event<const std::string&, const AdInfo&> expanded;
    Event<const std::string&, const AdInfo&> collapsed;
};

/// The interstitial channels; every event carries the ad unit id first.
struct InterstitialEvents {
    Event<const std::string&, const AdInfo&> loaded;
    Event<const std::string&, const ErrorInfo&> loadFailed;
    Event<const std::string&, const AdInfo&> displayed;
    Event<const std::string&, const ErrorInfo&, const AdInfo&> displayFailed;
    Event<const std::string&, const AdInfo&> clicked;
    Event<const std::string&, const AdInfo&> hidden;
    Event<const std::string&, const AdInfo&> revenuePaid;
};

/// The rewarded-video channels: the interstitial's, and the reward once it is earned.
struct RewardedEvents : InterstitialEvents {
    Event<const std::string&, const Reward&, const AdInfo&> rewardReceived;
};

/// The channels of the ad layer (one set per process; the ad layer raises them, on the main
/// thread, once per frame).
RewardedEvents& Rewarded();
BannerEvents& Banner();
InterstitialEvents& Interstitial();
/// Raised once the SDK has started (after Sdk::Initialize).
Event<const SdkConfiguration&>& SdkInitialized();

/// Subscriptions made together and removed together, as a component does in OnDisable or
/// OnDestroy; whatever is left is removed when the set goes.
class Subscriptions {
  public:
    Subscriptions() = default;
    Subscriptions(const Subscriptions&) = delete;
    Subscriptions& operator=(const Subscriptions&) = delete;
    ~Subscriptions() { Clear(); }

    template <class... Args, class F>
    void Add(Event<Args...>& event, F&& handler) {
        const auto id = event.Subscribe(std::forward<F>(handler));
        undo_.push_back([&event, id] { event.Unsubscribe(id); });
    }
    void Clear() {
        for (auto& undo : undo_) undo();
        undo_.clear();
    }
    size_t Count() const { return undo_.size(); }

  private:
    std::vector<std::function<void()>> undo_;
};

}  // namespace platform::ads
